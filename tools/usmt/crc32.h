// CRC-32 (the common reflected polynomial 0xEDB88320), computed piece by piece.
#pragma once
#include <cstddef>
#include <cstdint>

class Crc32 {
public:
    void Add(const void* data, size_t size);
    uint32_t Value() const { return ~m_state; }

private:
    uint32_t m_state = 0xFFFFFFFFu;
};

uint32_t Crc32Of(const void* data, size_t size);
