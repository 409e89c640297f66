// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>

namespace tessarine {

// Last component of a folder path. Setups made on Windows carry paths like
// "C:\Sounds\Kit", so '\' and '/' both separate components; trailing
// separators are skipped ("C:\Sounds\Kit\" gives "Kit"). A path made only of
// separators is returned as it is.
std::string FolderTitle(std::string_view folder);

// The folder that holds a file: the path up to its last separator, without
// the separators before the file name; "/" for a file at the root, empty for
// a bare file name.
std::string FolderOfFile(std::string_view filePath);

// Windows-1252 bytes as UTF-8. The five bytes the code page leaves undefined
// map to the C1 controls of the same value, as Windows itself does.
std::string Windows1252ToUtf8(std::string_view bytes);

// A folder path as stored in a setup file: runs that are valid UTF-8 are kept,
// every other byte is taken as Windows-1252 and converted.
std::string FolderBytesToUtf8(std::string_view bytes);

// The bytes a folder path is stored as in a setup file: Windows-1252 when the
// path is UTF-8 and every character of it has a Windows-1252 byte (so the
// setup reads the same on Windows), else the path's own bytes.
std::string FolderBytesForFile(std::string_view folder);

// Whether two folder titles name the same folder: equal bytes, or equal once
// each is read as a stored path (FolderBytesToUtf8), so a title kept in
// Windows-1252 meets the same name in UTF-8 on disk and the other way round.
bool FolderTitlesMatch(std::string_view a, std::string_view b);

}  // namespace tessarine
