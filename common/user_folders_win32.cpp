/*
 * Windows versions of the folder helpers. UTF-8 paths are converted to wide strings for the W
 * system calls. Both program folders sit under the local application data folder, and folders are
 * created through std::filesystem with errors ignored. A file is replaced by creating a temporary
 * file exclusively and then moving it over the target. FileHandle closes the handle on every early
 * return, and its close() tells the caller whether the final close failed.
 */
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/user_folders.h"

namespace common {
namespace {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  // The first call, with no output buffer, returns the length in wide characters; the second fills
  // a buffer of exactly that size. Empty input returns early because the size query needs a
  // non-zero length.
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  // Same two-call pattern as widen: the first call measures the UTF-8 byte count, the second fills
  // the buffer.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
  return utf8;
}

// Closes a file handle at the end of its scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : m_handle(handle) {}
  ~FileHandle() {
    if (m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_handle);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return m_handle; }
  // Closes now; false when the close reports an error.
  bool close() {
    // The stored handle is reset before closing, so the destructor does not close it a second
    // time.
    const HANDLE handle = m_handle;
    m_handle = INVALID_HANDLE_VALUE;
    return ::CloseHandle(handle) != 0;
  }

 private:
  HANDLE m_handle;
};

// The user's local application data folder, UTF-8; empty when the system cannot tell it.
std::string localAppDataFolder() {
  PWSTR folder = nullptr;
  std::string base;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder))) {
    base = narrow(folder);
  }
  ::CoTaskMemFree(folder);
  return base;
}

}  // namespace

std::string userCacheFolder() { return localAppDataFolder() + "\\Chipsentinel\\Foldwatch"; }

std::string userDataFolder() { return localAppDataFolder() + "\\Chipsentinel\\Foldwatch"; }

void makePrivateFolders(const std::string& dir) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(widen(dir)), ignored);
}

bool replaceFileWhole(const std::string& path, std::string_view bytes) {
  // Shared by all calls and threads, so every attempt gets a new number. Together with the process
  // id, this keeps names from different processes apart.
  static std::atomic<unsigned> counter{0};
  const std::wstring target = widen(path);
  std::wstring temporary;
  HANDLE created = INVALID_HANDLE_VALUE;
  // CREATE_NEW fails on any existing name, so a file planted there is never opened.
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = target + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                std::to_wstring(counter.fetch_add(1)) + L".tmp";
    created = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  FileHandle file(created);
  if (file.get() == INVALID_HANDLE_VALUE) return false;
  bool written = true;
  for (std::size_t done = 0; written && done < bytes.size();) {
    DWORD wrote = 0;
    // Each chunk is capped at 1 << 30 bytes so it fits in a DWORD; 3 GiB goes out as three 1 GiB
    // writes.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 30));
    written = ::WriteFile(file.get(), bytes.data() + done, chunk, &wrote, nullptr) != 0;
    // wrote is added even when WriteFile fails, but the loop then stops because written is false.
    done += wrote;
  }
  // The file is closed before the move because it was opened with no sharing, and a failed close
  // counts as a failed write.
  written = file.close() && written;
  if (written && ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return true;
  }
  // The error is saved before DeleteFileW can change it, then restored for the caller.
  const DWORD error = ::GetLastError();
  ::DeleteFileW(temporary.c_str());
  ::SetLastError(error);
  return false;
}

}  // namespace common
