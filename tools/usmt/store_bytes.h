// Little-endian packing of the store's numbers and texts.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

// Builds a byte string by appending raw copies of values: U32 adds 4 bytes, U64 8, Text 2 per
// character with no length or terminator, so the count must be recorded separately.
class BytePacker {
public:
    void U32(uint32_t v) { Raw(&v, 4); }
    void U64(uint64_t v) { Raw(&v, 8); }
    void Text(const std::wstring& s) {
        for (wchar_t c : s) {
            uint16_t unit = static_cast<uint16_t>(c);
            Raw(&unit, 2);
        }
    }
    void Raw(const void* p, size_t n) { m_bytes.append(static_cast<const char*>(p), n); }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

class ByteUnpacker {
public:
    ByteUnpacker(const char* data, size_t size) : m_p(data), m_end(data + size) {}
    uint32_t U32() {
        uint32_t v = 0;
        Raw(&v, 4);
        return v;
    }
    uint64_t U64() {
        uint64_t v = 0;
        Raw(&v, 8);
        return v;
    }
    std::wstring Text(size_t chars) {
        std::wstring s;
        for (size_t i = 0; i < chars; ++i) {
            uint16_t unit = 0;
            Raw(&unit, 2);
            s.push_back(static_cast<wchar_t>(unit));
        }
        return s;
    }
    // When fewer than n bytes remain, the output is zero-filled and the cursor moves to the end,
    // so this and every later read return zeros instead of failing; callers rely on lengths and
    // checksums.
    void Raw(void* out, size_t n) {
        if (static_cast<size_t>(m_end - m_p) < n) {
            std::memset(out, 0, n);
            m_p = m_end;
            return;
        }
        std::memcpy(out, m_p, n);
        m_p += n;
    }

private:
    const char* m_p;
    const char* m_end;
};
