#include "common/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/user_folders.h"

namespace common {
namespace {

// Closes a file descriptor at the end of its scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return m_fd; }
  // Closes now; false when the close reports an error (a write that did not reach the file).
  bool close() {
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0;
  }

 private:
  int m_fd;
};

// `path` with every symbolic link followed to its final target (which need not exist yet);
// nullopt for a loop of links or a link that cannot be read.
std::optional<std::string> followLinks(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path at = path;
  for (int hop = 0; hop < 40; ++hop) {  // the kernel's own limit on links in one lookup
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(at, error))) return at.string();
    const fs::path target = fs::read_symlink(at, error);
    if (error) return std::nullopt;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return std::nullopt;
}

// The bytes of the settings file at `file` (empty when there is none yet), or nullopt after
// the toolkit's error log when the file must be left alone.
std::optional<std::string> readSettingsFile(const std::string& file) {
  // Non-blocking, so that a FIFO in the file's place cannot hang the start.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::string();
    wxLogSysError("Cannot read the settings file '%s'", wxString::FromUTF8(file));
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    wxLogSysError("Cannot read the settings file '%s'", wxString::FromUTF8(file));
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    wxLogError(
        "The settings file '%s' is not a regular file: it is left alone, and the "
        "settings are kept only until the program ends.",
        wxString::FromUTF8(file));
    return std::nullopt;
  }
  std::string bytes;
  if (static_cast<std::uintmax_t>(info.st_size) <= Settings::kMaxFileBytes) {
    // One byte more than allowed tells a file that grew since fstat.
    bytes.resize(Settings::kMaxFileBytes + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        wxLogSysError("Cannot read the settings file '%s'", wxString::FromUTF8(file));
        return std::nullopt;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
  }
  if (static_cast<std::uintmax_t>(info.st_size) > Settings::kMaxFileBytes ||
      bytes.size() > Settings::kMaxFileBytes) {
    wxLogError(
        "The settings file '%s' is larger than %zu bytes, far more than any settings "
        "of this program: it is left alone, and the program starts with the default "
        "settings.",
        wxString::FromUTF8(file), Settings::kMaxFileBytes);
    return std::nullopt;
  }
  // Earlier versions left the file readable by others.
  if ((info.st_mode & 077) != 0) ::fchmod(fd.get(), 0600);
  return bytes;
}

}  // namespace

Settings::Settings(const std::string& location) {
  const std::size_t slash = location.rfind('/');
  if (slash != std::string::npos && slash > 0) makePrivateFolders(location.substr(0, slash));
  std::optional<std::string> bytes;
  if (const std::optional<std::string> target = followLinks(location)) {
    bytes = readSettingsFile(*target);
    if (bytes) m_file = *target;
  } else {
    wxLogError(
        "The settings file '%s' is a symbolic link that leads nowhere: it is left "
        "alone, and the settings are kept only until the program ends.",
        wxString::FromUTF8(location));
  }
  // Read from memory, the store has no file of its own: Store alone decides what is written
  // where, and the toolkit never writes a temporary file behind our back.
  const std::string text = bytes.value_or("");
  wxMemoryInputStream stream(text.data(), text.size());
  m_config = std::make_unique<wxFileConfig>(stream);
}

bool Settings::Store() {
  if (m_file.empty()) return false;
  wxMemoryOutputStream out;
  // The constructor above made a file configuration.
  if (!static_cast<wxFileConfig&>(*m_config).Save(out, wxConvUTF8)) return false;
  std::string bytes(out.GetLength(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  if (replaceFileWhole(m_file, bytes)) return true;
  wxLogSysError("Cannot write the settings file '%s'", wxString::FromUTF8(m_file));
  return false;
}

std::string Settings::DefaultLocation() {
  return xdgBaseDirectory("XDG_CONFIG_HOME", "/.config") + "/Chipsentinel/Foldwatch.conf";
}

}  // namespace common
