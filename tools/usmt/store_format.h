// The layout of the store USMT.MIG the stand-in tools write and read. All numbers are
// little-endian.
//
//   header   "TSMIGST1", u32 version 1, u32 reserved 0
//   records  one per file:
//              u32 'FREC', u32 account characters, u32 path characters, u32 attributes,
//              u64 last-write time, u64 size, u32 header checksum
//              account and path (UTF-16LE, no terminator)
//              the file's bytes, u32 data checksum
//   trailer  "TSMIGEND", u64 file count, u64 total data bytes, u64 offset of the trailer,
//            u32 records checksum, u32 trailer checksum
//
// The header checksum covers the record's fixed fields and both texts; the records checksum
// covers every record's (header, data) checksum pair in order, so a record that is lost,
// repeated or moved is found; the trailer checksum covers the trailer's fields before it.
#pragma once
#include <cstdint>
#include <string>

// One captured file. A file of an account's profile carries the account name and its path
// below the profile folder; any other file an empty account and its full path.
struct StoredFile {
    std::wstring account;
    std::wstring path;
    uint32_t attributes = 0;
    uint64_t lastWriteTime = 0;
    uint64_t size = 0;
};

constexpr char kStoreMagic[8] = {'T', 'S', 'M', 'I', 'G', 'S', 'T', '1'};
constexpr char kTrailerMagic[8] = {'T', 'S', 'M', 'I', 'G', 'E', 'N', 'D'};
constexpr uint32_t kStoreVersion = 1;
constexpr uint32_t kRecordTag = 0x43455246;  // "FREC"
constexpr uint32_t kStoreHeaderSize = 16;
constexpr uint32_t kRecordHeaderSize = 36;
constexpr uint32_t kTrailerSize = 40;
constexpr uint32_t kMaxStoredTextChars = 32767;
constexpr uint32_t kCopyChunk = 1u << 16;  // data moves through a buffer of this size
