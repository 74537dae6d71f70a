// Bringing files into the list: the open dialog, drops, and the command-line argument.
#pragma once

#include <string>
#include <vector>

void BrowseForFiles();
// Each entry is one native path.
void AddDroppedPaths(const std::vector<std::string>& paths);
void AddPath(const std::string& path);
void AddStartupPath();
