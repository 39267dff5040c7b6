// window-probe TITLE: where a Windows program's window and its controls are on the screen, as
// the end-to-end tests under Wine need them to click a control as a user would. Finds the
// first visible top-level window whose title starts with TITLE and prints
//   window LEFT TOP RIGHT BOTTOM        its outer rectangle
//   client LEFT TOP RIGHT BOTTOM        its client area
//   child CLASS LEFT TOP RIGHT BOTTOM   each descendant control, in the system's order
// all in screen coordinates. Exit status 1 when no such window exists, 2 for a wrong command.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Search {
  const char* prefix;
  HWND found = nullptr;
};

BOOL CALLBACK matchTitle(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  char title[1024] = {};
  ::GetWindowTextA(window, title, sizeof title);
  if (::IsWindowVisible(window) &&
      std::strncmp(title, search->prefix, std::strlen(search->prefix)) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

void printRect(const char* label, const RECT& rect) {
  std::printf("%s %ld %ld %ld %ld\n", label, rect.left, rect.top, rect.right, rect.bottom);
}

BOOL CALLBACK printChild(HWND child, LPARAM) {
  char name[256] = {};
  ::GetClassNameA(child, name, sizeof name);
  RECT rect{};
  ::GetWindowRect(child, &rect);
  printRect(("child " + std::string(name)).c_str(), rect);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window-probe TITLE\n");
    return 2;
  }
  Search search{argv[1]};
  ::EnumWindows(matchTitle, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return 1;
  RECT outer{};
  ::GetWindowRect(search.found, &outer);
  printRect("window", outer);
  RECT client{};
  ::GetClientRect(search.found, &client);
  POINT topLeft{client.left, client.top};
  POINT bottomRight{client.right, client.bottom};
  ::ClientToScreen(search.found, &topLeft);
  ::ClientToScreen(search.found, &bottomRight);
  printRect("client", RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
  ::EnumChildWindows(search.found, printChild, 0);
  return 0;
}
