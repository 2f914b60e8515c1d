/*
 * Checks the launcher's language table and its command texts. It then runs the built launcher for
 * real, in a temporary program folder whose name has blanks. The intro copied there leaves
 * intro_started.txt, holding its command line, and the tests use that file to see whether the
 * launcher started it. Each chain test gets its own folder and job from the fixture, and
 * everything is torn down with them.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/handles.h"
#include "launcher/launcher_texts.h"
#include "tests/unit/temp_dir.h"

namespace {

// The cases include ids that share a code with another id, and ids with no entry at all, such as 0
// and 0xFFFF, which must fall back to ENG.
TEST(LauncherLanguage, CodeForEachInterfaceLanguage) {
    struct Case {
        LANGID langId;
        const wchar_t* code;
    } cases[] = {
        {3076, L"CHT"}, {1028, L"CHT"}, {2068, L"NOR"}, {1044, L"NOR"}, {1058, L"RUS"}, {1049, L"RUS"},
        {1051, L"SLK"}, {1033, L"ENG"}, {1042, L"KOR"}, {2077, L"SVE"}, {2074, L"SCC"}, {1037, L"HEB"},
        {1050, L"SCR"},
        // Languages without a folder of their own.
        {1041, L"ENG"}, {2057, L"ENG"}, {0, L"ENG"}, {0xFFFF, L"ENG"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(LauncherLanguageCode(c.langId), c.code) << "language " << c.langId;
    }
}

// A folder name with blanks shows why both texts quote every path.
TEST(LauncherTexts, QuotedForAFolderWithSpaces) {
    std::wstring folder = LauncherProgramFolder(L"C:\\Program Files (x86)\\Velkor Ondalo\\Ondalo.exe");
    EXPECT_EQ(folder, L"C:\\Program Files (x86)\\Velkor Ondalo\\");
    EXPECT_EQ(LauncherCopyCommand(folder, L"NOR"),
              L"cmd /cxcopy \"C:\\Program Files (x86)\\Velkor Ondalo\\BASIC\\*.*\" "
              L"\"C:\\Program Files (x86)\\Velkor Ondalo\\NOR\" /Y");
    EXPECT_EQ(LauncherIntroPath(folder, L"NOR"),
              L"\"C:\\Program Files (x86)\\Velkor Ondalo\\NOR\\ts_intro_laucher.exe \"");
}

// The launcher's program folder of this build, copied to a folder with blanks in its name.
class LauncherChain : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t self[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        // The launcher's build output is looked for in dist-launcher, next to the test binary's
        // own folder.
        std::wstring relative = LauncherProgramFolder(self) + L"..\\dist-launcher\\";
        wchar_t full[MAX_PATH] = {};
        ::GetFullPathNameW(relative.c_str(), MAX_PATH, full, nullptr);
        dist = full;
        // Without a built launcher there is nothing to run, so the fixture stops the test here.
        ASSERT_NE(::GetFileAttributesW((dist + L"Ondalo.exe").c_str()), INVALID_FILE_ATTRIBUTES)
            << "no launcher in " << Narrow(dist);

        folder = tmp / L"Velkor Ondalo\\";
        ::CreateDirectoryW(folder.c_str(), nullptr);
        ::CreateDirectoryW((folder + L"BASIC").c_str(), nullptr);
        ASSERT_TRUE(::CopyFileW((dist + L"Ondalo.exe").c_str(), (folder + L"Ondalo.exe").c_str(), FALSE));
        for (const wchar_t* name : {L"intro.ini", L"readme.txt"}) {
            ASSERT_TRUE(::CopyFileW((dist + L"BASIC\\" + name).c_str(), (folder + L"BASIC\\" + name).c_str(), FALSE));
        }
        // The code is worked out with the same function and the same language call as the
        // launcher, so the test follows whatever interface language the machine has.
        code = LauncherLanguageCode(::GetUserDefaultUILanguage());
    }

    // The launcher copies only into an existing language folder. The intro always comes from the
    // build's ENG folder, so it is found under any code.
    void AddLanguageFolder() {
        languageFolder = folder + code + L"\\";
        ::CreateDirectoryW(languageFolder.c_str(), nullptr);
        ASSERT_TRUE(::CopyFileW((dist + L"ENG\\ts_intro_laucher.exe").c_str(),
                                (languageFolder + L"ts_intro_laucher.exe").c_str(), FALSE));
    }

    // Runs the launcher and waits for it; false when it had not ended after two minutes. The
    // launcher and everything it starts run in a job, so nothing outlives the test.
    bool RunLauncher() {
        job.reset(::CreateJobObjectW(nullptr, nullptr));
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        // Closing the job handle ends every process still in the job.
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        ::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits));

        std::wstring commandLine = L"\"" + folder + L"Ondalo.exe\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        // The launcher starts suspended, so it is in the job before it can start the intro. Its
        // working folder is the temporary one, so the test relies only on how the launcher finds
        // its folder from its own path.
        if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                              tmp.path().c_str(), &startup, &process))
            return false;
        ::AssignProcessToJobObject(job.get(), process.hProcess);
        ::ResumeThread(process.hThread);
        // The wait is 120000 ms, two minutes. On a timeout the whole job is ended and false is
        // returned.
        DWORD waited = ::WaitForSingleObject(process.hProcess, 120000);
        if (waited == WAIT_TIMEOUT) ::TerminateJobObject(job.get(), 1);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        return waited == WAIT_OBJECT_0;
    }

    // The intro runs on after the launcher ended: give it up to a minute to leave its mark.
    std::string WaitForMarker(const std::wstring& marker) {
        // 600 polls of 100 ms make about one minute.
        for (int i = 0; i < 600; ++i) {
            if (::GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) {
                ::Sleep(200);  // let the stand-in close the file
                return ReadAll(marker);
            }
            ::Sleep(100);
        }
        // This text never contains the names the test looks for, so a missing marker fails those
        // checks.
        return "(no marker)";
    }

    static std::string ReadAll(const std::wstring& path) {
        HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return "(unreadable)";
        // At most 4096 bytes are read, which is enough for the small files compared here.
        std::string bytes(4096, '\0');
        DWORD got = 0;
        ::ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
        ::CloseHandle(h);
        bytes.resize(got);
        return bytes;
    }
    static std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

    TempDir tmp;
    fw::CHandle job;  // declared after tmp: its processes end before the folder goes
    std::wstring dist;
    std::wstring folder;
    std::wstring code;
    std::wstring languageFolder;
};

// An outdated readme in the language folder shows that the copy overwrites existing files, not
// only adds new ones.
TEST_F(LauncherChain, RefreshesTheLanguageFolderAndStartsTheIntro) {
    AddLanguageFolder();
    tmp.Write(L"Velkor Ondalo\\" + code + L"\\readme.txt", "an outdated text");

    ASSERT_TRUE(RunLauncher());
    std::string marker = WaitForMarker(languageFolder + L"intro_started.txt");
    // The marker is the intro's command line. Finding the program name and the language code in it
    // shows that the path built by LauncherIntroPath was the one started.
    EXPECT_NE(marker.find("ts_intro_laucher.exe"), std::string::npos) << marker;
    EXPECT_NE(marker.find(Narrow(code)), std::string::npos) << marker;
    for (const wchar_t* name : {L"intro.ini", L"readme.txt"}) {
        // Each copied file must match its BASIC original byte for byte.
        EXPECT_EQ(ReadAll(languageFolder + name), ReadAll(folder + L"BASIC\\" + name)) << Narrow(name);
    }
}

// With no language folder, the launcher must still end within the wait, and nothing may create
// that folder.
TEST_F(LauncherChain, MissingLanguageFolderEndsQuietly) {
    ASSERT_TRUE(RunLauncher());
    EXPECT_EQ(::GetFileAttributesW((folder + code).c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
