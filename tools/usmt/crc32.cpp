/*
 * Builds a 256-entry lookup table once, at static initialisation, and folds bytes into a running
 * CRC-32 state one byte per table step. Crc32Of is a single Add over one buffer.
 */
#include "crc32.h"

#include <array>

namespace {

std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

const std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

void Crc32::Add(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t c = m_state;
    // The low byte of state xor data picks the table entry, and the state shifts right by 8.
    for (size_t i = 0; i < size; ++i) c = kTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    m_state = c;
}

uint32_t Crc32Of(const void* data, size_t size) {
    Crc32 crc;
    crc.Add(data, size);
    return crc.Value();
}
