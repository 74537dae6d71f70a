// Files dropped on the list arrive as a uri-list of file:// addresses.
#include <QMimeData>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/list_view_internal.h"

namespace platform::internal {

namespace {

// Decodes one "file://" URI of a uri-list into native path bytes. Percent-escapes carry the raw
// bytes of the name, so a name that is not valid UTF-8 survives.
std::string LocalPathFromUri(const std::string& uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.compare(0, kScheme.size(), kScheme) != 0)
    return {};
  const size_t pathStart = uri.find('/', kScheme.size());
  if (pathStart == std::string::npos)
    return {};
  std::string path;
  for (size_t i = pathStart; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size() &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      path.push_back(static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      path.push_back(uri[i]);
    }
  }
  return path;
}

}  // namespace

std::vector<std::string> DroppedPaths(const QMimeData* mime) {
  std::string list = mime->data(QStringLiteral("text/uri-list")).toStdString();
  std::vector<std::string> paths;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find_first_of("\r\n", start);
    if (end == std::string::npos)
      end = list.size();
    const std::string line = list.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#')
      continue;
    std::string path = LocalPathFromUri(line);
    if (!path.empty())
      paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace platform::internal
