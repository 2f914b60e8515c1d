/*
 * Checks the shared services: the timestamped log line and the log file it appends to, paths below
 * the program's folder, the store file's presence and 64-bit size, and command-line quoting. The
 * log and store tests write real files beside the program and delete them again, so they need the
 * program folder to be writable.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <iterator>
#include <string>

#include "services/services.h"
#include "wizard/show_message.h"

namespace {

TEST(Log, LineFormat) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 1;
    t.wDay = 5;
    t.wHour = 9;
    t.wMinute = 3;
    t.wSecond = 7;
    // The timestamp has a fixed width, with each field padded to two digits, so 9:03:07 becomes
    // 09:03:07; an empty text still keeps the space after the bracket.
    EXPECT_EQ(FormatLogLine(t, L"server: RemoveServerSock"), L"[2026-01-05 09:03:07] server: RemoveServerSock");
    t.wHour = 23;
    EXPECT_EQ(FormatLogLine(t, L""), L"[2026-01-05 23:03:07] ");
}

std::string ReadAppFile(const wchar_t* name) {
    HANDLE h = ::CreateFileW(GetAppPath(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    // A single ReadFile of at most 64 KiB; a missing file gives an empty string, and the resize
    // trims to the bytes read.
    std::string bytes(1 << 16, '\0');
    DWORD got = 0;
    ::ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    ::CloseHandle(h);
    bytes.resize(got);
    return bytes;
}

TEST(Log, AppendsLinesInCallOrderWithOneLineEnd) {
    DeleteAppFile(L"JXQ_LOG.txt");
    WriteLog(L"first");
    WriteLog(L"second \u00E9");  // written in the same second as the first
    std::string log = ReadAppFile(L"JXQ_LOG.txt");
    size_t first = log.find("] first\r\n");
    size_t second = log.find("] second \xC3\xA9\r\n");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_LT(first, second);
    EXPECT_EQ(log.find("\r\r\n"), std::string::npos);
    // The sample has the same timestamp width as any real line, so equal sizes mean the file holds
    // exactly these two lines, each ended by CR LF once, with the accented character as two UTF-8
    // bytes.
    EXPECT_EQ(log.size(), std::string("[2026-01-05 09:03:07] first\r\n[2026-01-05 09:03:07] second \xC3\xA9\r\n").size());
    // The log file is the same whatever the case of its name.
    EXPECT_TRUE(DeleteAppFile(L"JXQ_Log.txt"));
    // The first delete, by a differently cased name, already removed the file, so this one finds
    // nothing and returns false.
    EXPECT_FALSE(DeleteAppFile(L"JXQ_LOG.txt"));
}

TEST(Paths, AppPathIsBelowTheProgramFolder) {
    std::wstring dir = GetAppDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), L'\\');
    EXPECT_EQ(GetAppPath(L"USMT\\USMT.MIG"), dir + L"\\USMT\\USMT.MIG");
    wchar_t exe[MAX_PATH];
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    EXPECT_EQ(std::wstring(exe).rfind(dir + L"\\", 0), 0u);
}

TEST(StoreFile, MissingThenPresent) {
    std::wstring folder = GetAppPath(L"USMT");
    std::wstring store = GetAppPath(L"USMT\\USMT.MIG");
    ::DeleteFileW(store.c_str());
    EXPECT_EQ(CheckStoreFile(), -1);
    EXPECT_EQ(GetStoreFileSize(), -1);

    ::CreateDirectoryW(folder.c_str(), nullptr);
    HANDLE h = ::CreateFileW(store.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    // Moving the pointer and setting the end makes a file this large without writing data, so
    // GetStoreFileSize must return the full 64-bit size, not its low 32 bits.
    size.QuadPart = 5000000000ll;  // beyond 32 bits
    ::SetFilePointerEx(h, size, nullptr, FILE_BEGIN);
    ::SetEndOfFile(h);
    ::CloseHandle(h);
    EXPECT_EQ(CheckStoreFile(), 0);
    EXPECT_EQ(GetStoreFileSize(), 5000000000ll);
    ::DeleteFileW(store.c_str());
    ::RemoveDirectoryW(folder.c_str());
}

}  // namespace

namespace {

// Each text, quoted, reaches a program as exactly one argument with exactly that text.
TEST(Services, QuotedArgumentsRoundTrip) {
    const std::wstring texts[] = {L"plain",   L"with space", L"ends\\",  L"ends\\\\", L"a\\\"b", L"\"",
                                  L"\\\\server\\share\\", L"", L"C:\\", L"x\\\\\"y z"};
    std::wstring commandLine = L"tool";
    for (const std::wstring& text : texts) commandLine += L" " + QuoteArgument(text);
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(commandLine.c_str(), &count);
    ASSERT_TRUE(argv);
    // One argument for "tool" plus one per text: the empty text must still count, and backslashes
    // before a quote or at the end must not merge or split arguments.
    ASSERT_EQ(count, static_cast<int>(std::size(texts)) + 1) << std::string(commandLine.begin(), commandLine.end());
    for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(argv[i + 1], texts[i]) << i;
    ::LocalFree(argv);
    EXPECT_EQ(QuoteArgument(L"E:\\JXQ"), L"\"E:\\JXQ\"") << "an ordinary path is only put in quotes";
}

}  // namespace
