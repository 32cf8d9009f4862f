// Built with mingw-w64 and run under wine by scripts/check-win32.sh: the
// temporary files' locks on Windows. A file is kept while its lock is held,
// by a TempFile or by a plain lock on another handle, and removed once
// nobody holds it; a held file still publishes by rename. Exit code 0 when
// every check held.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/temp_file.h"

namespace fs = std::filesystem;
using orvane::platform::TempFile;

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
}

void write_file(const fs::path& path) { std::ofstream(path, std::ios::binary) << "x"; }

// A removal while a handle is still open takes effect when the last one
// closes (older Windows, wine): the end of a process is seen from another.
DWORD run_self(const wchar_t* part, const fs::path& dir) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" " + part + L" \"" + dir.wstring() + L"\"";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &child)) return 99;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 99;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return code;
}

// Ends without running a destructor, as the program does when its main
// window closes during a job.
[[noreturn]] void end_without_writers(const fs::path& dir) {
    TempFile writing, late;
    const bool written = !writing.create(dir) && !writing.write("x");
    orvane::platform::remove_unpublished_temporaries();
    const bool refused = late.create(dir) == std::errc::operation_canceled;
    std::_Exit(written && refused ? 0 : 1);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"end") end_without_writers(argv[2]);
    const fs::path dir = fs::temp_directory_path() / "orvane_temp_file_roundtrip";
    fs::remove_all(dir);
    fs::create_directories(dir);

    TempFile held;
    check(!held.create(dir) && !held.write("content") && !held.finish(), "a temporary file is written");
    check((GetFileAttributesW(held.path().c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0, "it is hidden");
    const fs::path own = dir / (".orvane-" + std::to_string(GetCurrentProcessId()) + "-0123456789ab.tmp");
    write_file(own);
    const fs::path locked = dir / ".orvane-4000000000-0123456789ab.tmp";
    write_file(locked);
    HANDLE other = CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED whole{};
    check(other != INVALID_HANDLE_VALUE && LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole),
          "a plain lock is taken");

    orvane::platform::remove_stale_temporaries(dir);
    check(fs::exists(held.path()), "a file its TempFile holds is kept");
    check(fs::exists(locked), "a file locked on another handle is kept");
    check(!fs::exists(own), "an unlocked file is removed, even under this process's id");

    UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &whole);
    CloseHandle(other);
    orvane::platform::remove_stale_temporaries(dir);
    check(!fs::exists(locked), "a file no longer locked is removed");

    const fs::path temporary = held.path();
    check(!held.publish(dir / "out.png", TempFile::Replace::never), "a held file is published");
    check(fs::exists(dir / "out.png") && !fs::exists(temporary), "under its final name only");
    check((GetFileAttributesW((dir / "out.png").c_str()) & FILE_ATTRIBUTE_HIDDEN) == 0, "no longer hidden");
    {
        TempFile dropped;
        check(!dropped.create(dir) && !dropped.write("x"), "another temporary file is written");
        orvane::platform::remove_stale_temporaries(dir);
        check(fs::exists(dropped.path()), "it is kept while written");
    }
    check(run_self(L"end", dir) == 0, "a process ending without its writers removes their unpublished files");
    std::error_code ec;
    check(std::distance(fs::directory_iterator(dir, ec), fs::directory_iterator()) == 1,
          "only the published file is left");
    fs::remove_all(dir, ec);
    if (failures == 0) std::printf("Temporary files' locks hold on Windows\n");
    return failures == 0 ? 0 : 1;
}
