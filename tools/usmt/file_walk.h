// Finds the files the include patterns name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rule_patterns.h"

struct SourceFile {
    std::wstring path;
    uint64_t size = 0;
    uint32_t attributes = 0;
    uint64_t lastWriteTime = 0;
};

struct WalkResult {
    std::vector<SourceFile> files;       // each file once, in the order the patterns find them
    std::vector<std::wstring> problems;  // folders that exist but cannot be read
    std::vector<std::wstring> notes;     // patterns that found nothing or were left out
};

// localOnly leaves out patterns on drives that are not fixed local disks.
WalkResult CollectFiles(const std::vector<IncludePattern>& patterns, bool localOnly);
