/*
 * Lays out the EEPROM as a little-endian byte image, packs it into 128 words and stores the
 * checksum of the first 127 in the last one. With strings enabled, the three texts are written as
 * descriptors from byte 0x9A on, and the slot pair at 0x0E + 2k holds text k's offset with bit 7
 * set and its descriptor length. Erase sets every word to 0xFFFF, checksum word included.
 */
#include "tools/emu/ChipEeprom.h"

#include "tools/emu/ChipDescriptors.h"

namespace emu {
namespace {

constexpr int kStringArea = 0x9A;  // where the chip maker's tools put the first text
constexpr int kChipTypeByte = 0x18;
constexpr std::uint8_t k93C56 = 0x56;

}  // namespace

CChipEeprom::CChipEeprom(const CHIPSPEC& spec) : m_words(kWords, 0)
{
    std::vector<std::uint8_t> image(2 * kWords, 0);
    auto put16 = [&](int nAt, unsigned n) {
        image[static_cast<std::size_t>(nAt)] = static_cast<std::uint8_t>(n & 0xFF);
        image[static_cast<std::size_t>(nAt) + 1] = static_cast<std::uint8_t>(n >> 8);
    };
    put16(0x02, spec.nVendor);
    put16(0x04, spec.nProduct);
    put16(0x06, DeviceRelease(spec.nClass));
    image[0x08] = 0x80;  // bus powered
    image[0x09] = 50;    // 100 mA
    image[0x0A] = spec.bEepromStrings ? 0x08 : 0x00;  // use the serial number
    put16(0x0C, 0x0200);
    image[kChipTypeByte] = k93C56;
    if (spec.bEepromStrings) {
        int nAt = kStringArea;
        const std::string* texts[3] = {&spec.strManufacturer, &spec.strProduct, &spec.strSerial};
        for (int k = 0; k < 3; ++k) {
            const std::vector<std::uint8_t> descriptor = EncodeString(*texts[k]);
            // A descriptor that would reach the checksum word ends the loop, so it and any later
            // texts keep zero slots. With the defaults: 0x9A = 154, "Vadel" takes 12 bytes to 166,
            // "Vadel Box" 20 to 186, "VDL0001" 16 to 202, well under 254.
            if (nAt + static_cast<int>(descriptor.size()) > 2 * kWords - 2)
                break;
            // Offsets start at 0x9A and stay below 254, so they fit the byte and bit 7 is already
            // set.
            image[static_cast<std::size_t>(0x0E + 2 * k)] = static_cast<std::uint8_t>(nAt | 0x80);
            image[static_cast<std::size_t>(0x0F + 2 * k)] = descriptor[0];
            for (std::size_t i = 0; i < descriptor.size(); ++i)
                image[static_cast<std::size_t>(nAt) + i] = descriptor[i];
            nAt += static_cast<int>(descriptor.size());
        }
    }
    // Word i is byte 2i as its low half and byte 2i + 1 as its high half.
    for (int i = 0; i < kWords; ++i)
        m_words[static_cast<std::size_t>(i)] =
            static_cast<std::uint16_t>(image[2 * static_cast<std::size_t>(i)] | image[2 * static_cast<std::size_t>(i) + 1] << 8);
    m_words[kWords - 1] = Checksum(m_words);
}

void CChipEeprom::Erase()
{
    m_words.assign(kWords, 0xFFFF);
}

std::uint16_t CChipEeprom::Checksum(const std::vector<std::uint16_t>& words)
{
    std::uint16_t nSum = 0xAAAA;
    // Each word but the last (which holds the result) is XORed into the seed 0xAAAA, then the sum
    // rotates left by one bit; a vector of one word or none gives 0xAAAA.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        nSum = static_cast<std::uint16_t>(nSum ^ words[i]);
        nSum = static_cast<std::uint16_t>((nSum << 1) | (nSum >> 15));
    }
    return nSum;
}

}  // namespace emu
