/*
 * Pairs the driver's device table into dual-channel chips, and finds the chips a user's choice
 * names. ListChips reads every device's detail, then walks adjacent indices. It pairs i and i+1
 * when their serials, or (when both serials are empty) their descriptions, differ only by a
 * trailing A and B, or when an even-indexed pair has no readable strings at all. The B of a pair
 * is then skipped. ChipText and ChipList format entries for messages. MatchChips searches by
 * serial, then by product, exact spelling before any case, and stops at the first stage that names
 * anything.
 */
#include "instrument/BoxChips.h"

#include "instrument/d2xx/ChipAccess.h"

#include <algorithm>
#include <cctype>
#include <cstring>

using namespace d2xx;

namespace box {
namespace {

// The text without its channel letter, and the letter ('A', 'B' or 0 when there is none).
char SplitLetter(const std::string& str, const char* pszSeparator, std::string& strBase)
{
    const std::size_t nSep = std::strlen(pszSeparator);
    // For example, "VDL0001A" with separator "" gives base "VDL0001" and 'A', and "Vadel Box B"
    // with " " gives "Vadel Box" and 'B'; a text of just "A" gives an empty base.
    if (str.size() > nSep && (str.back() == 'A' || str.back() == 'B') &&
        str.compare(str.size() - 1 - nSep, nSep, pszSeparator) == 0) {
        strBase = str.substr(0, str.size() - 1 - nSep);
        return str.back();
    }
    strBase = str;
    return 0;
}

bool SameText(const std::string& a, const std::string& b, bool bAnyCase)
{
    if (!bAnyCase)
        return a == b;
    // The sizes are compared first because this std::equal reads as many characters of b as a has;
    // the casts keep tolower's argument in range for bytes above 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool Names(const std::string& strBase, const char* pszSeparator, const std::string& strChoice, bool bAnyCase)
{
    // An empty base never matches, so a chip whose string could not be read is never named by a
    // choice.
    if (strBase.empty())
        return false;
    const std::string strSep = pszSeparator;
    // The choice may be the chip's base or either channel's full string: for base "VDL0001", the
    // texts "VDL0001", "VDL0001A" and "VDL0001B" all match.
    return SameText(strChoice, strBase, bAnyCase) || SameText(strChoice, strBase + strSep + "A", bAnyCase) ||
        SameText(strChoice, strBase + strSep + "B", bAnyCase);
}

}  // namespace

std::vector<CHIPENTRY> ListChips(const D2XX_API& api)
{
    std::vector<CHIPENTRY> chips;
    std::uint32_t nCount = 0;
    // A missing entry point or a failing count yields an empty list.
    if (!api.pfnCreateDeviceInfoList || api.pfnCreateDeviceInfoList(&nCount) != FT_OK)
        return chips;
    std::vector<DEVICEDETAIL> channels;
    for (std::uint32_t i = 0; i < nCount; ++i)
        channels.push_back(DeviceDetail(api, i));

    for (std::uint32_t i = 0; i + 1 < nCount; ++i) {
        const DEVICEDETAIL& a = channels[i];
        const DEVICEDETAIL& b = channels[i + 1];
        if (!a.bKnown || !b.bKnown)
            continue;
        std::string strSerialA, strSerialB, strProductA, strProductB;
        const char chSerialA = SplitLetter(a.strSerial, "", strSerialA);
        const char chSerialB = SplitLetter(b.strSerial, "", strSerialB);
        const char chProductA = SplitLetter(a.strDescription, " ", strProductA);
        const char chProductB = SplitLetter(b.strDescription, " ", strProductB);
        const bool bBySerial = !a.strSerial.empty() && chSerialA == 'A' && chSerialB == 'B' && strSerialA == strSerialB;
        // Descriptions decide only when both serials are empty, so a pair with readable serials
        // that do not match is never paired by product.
        const bool bByProduct = a.strSerial.empty() && b.strSerial.empty() && chProductA == 'A' && chProductB == 'B' &&
            strProductA == strProductB;
        // Without readable strings (no permission) a pair still shows; drivers list a chip's
        // channels side by side, from an even index on.
        const bool bUnread = i % 2 == 0 && a.strSerial.empty() && b.strSerial.empty() && a.strDescription.empty() &&
            b.strDescription.empty();
        if (!bBySerial && !bByProduct && !bUnread)
            continue;
        CHIPENTRY chip;
        chip.nIndexA = static_cast<int>(i);
        chip.nIndexB = static_cast<int>(i + 1);
        chip.strSerial = bBySerial ? strSerialA : std::string();
        // The product is kept whenever the descriptions pair, even when the chip was paired by
        // serial.
        chip.strProduct =
            chProductA == 'A' && chProductB == 'B' && strProductA == strProductB ? strProductA : std::string();
        chip.nFlags = a.nFlags;
        chips.push_back(chip);
        // Skipping the B channel keeps it from starting a pair of its own: four devices forming
        // two chips give (0,1) and (2,3), never (1,2).
        ++i;
    }
    return chips;
}

std::string ChipText(const CHIPENTRY& chip)
{
    std::string str = chip.strSerial.empty() ? std::string("(serial unknown)") : chip.strSerial;
    if (!chip.strProduct.empty())
        str += " \"" + chip.strProduct + "\"";
    return str;
}

std::string ChipList(const std::vector<CHIPENTRY>& chips)
{
    std::string str;
    for (std::size_t k = 0; k < chips.size(); ++k)
        str += (k ? ", " : "") + ChipText(chips[k]);
    return str;
}

CHIPMATCH MatchChips(const std::vector<CHIPENTRY>& chips, const std::string& strChoice)
{
    CHIPMATCH match;
    // There are four stages, in this order: serial exact, serial any case, product exact, product
    // any case. The first stage with a match is returned, so a serial match hides every product
    // match.
    for (const bool bBySerial : {true, false}) {
        for (const bool bAnyCase : {false, true}) {
            for (std::size_t k = 0; k < chips.size(); ++k) {
                const bool bNamed = bBySerial ? Names(chips[k].strSerial, "", strChoice, bAnyCase)
                                              : Names(chips[k].strProduct, " ", strChoice, bAnyCase);
                if (bNamed)
                    match.vecChips.push_back(k);
            }
            if (!match.vecChips.empty()) {
                match.bBySerial = bBySerial;
                return match;
            }
        }
    }
    // With no match at all, vecChips is empty and bBySerial is false.
    return match;
}

}  // namespace box
