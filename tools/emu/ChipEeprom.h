#pragma once
// The chip's 93C56 EEPROM: 128 words holding the USB identity, the three texts as string
// descriptors, and a checksum in the last word, as the chip maker's tools write it.
#include "tools/emu/ChipSpec.h"

#include <cstdint>
#include <vector>

namespace emu {

class CChipEeprom {
public:
    static constexpr int kWords = 128;

    explicit CChipEeprom(const CHIPSPEC& spec);

    // Word addresses wrap at the part's size, as on the wire.
    std::uint16_t Read(int nWord) const { return m_words[static_cast<std::size_t>(nWord) % kWords]; }
    void Write(int nWord, std::uint16_t nValue) { m_words[static_cast<std::size_t>(nWord) % kWords] = nValue; }
    void Erase();

    static std::uint16_t Checksum(const std::vector<std::uint16_t>& words);

private:
    std::vector<std::uint16_t> m_words;
};

}  // namespace emu
