// The error codes both stand-in tools end with and write to their progress log.
#pragma once

enum ToolError : int {
    kToolOk = 0,
    kToolUsage = 1,             // an option the tool does not know, or a missing store folder
    kToolRules = 2,             // a rules or configuration file that is missing or not usable
    kToolSourceUnreadable = 3,  // a file or folder to capture could not be read
    kToolStoreWrite = 4,        // the store could not be written
    kToolStoreDamaged = 5,      // the store is missing, cut short or does not match its checksums
    kToolTargetFull = 6,        // the disk that receives the files is full
    kToolApply = 7,             // a file could not be put in place
};
