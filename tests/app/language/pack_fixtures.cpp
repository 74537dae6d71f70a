/*
 * Builds the language-pack fixtures the language tests use: pack ZIP archives and folders on disk,
 * language file texts, and PNG images assembled byte by byte. A PNG is the 8-byte signature
 * followed by chunks (IHDR, IDAT holding zlib-compressed rows, IEND), and each chunk is framed by
 * PngChunk as length, type, data and a CRC32 of type plus data. MakePack writes either through
 * WriteZip with libarchive or as plain files and folders through std::filesystem, and
 * ZipEntryNames reads the names of a written archive back. A zlib failure or impossible PNG size
 * arithmetic aborts the process, since these helpers have no error path.
 */
#include "tests/app/language/pack_fixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Packs the value most significant byte first, as PNG lengths, sizes and CRCs need; 40 gives the
// bytes 0, 0, 0, 40. Each cast to char keeps only the low 8 bits of the shifted value.
std::string BigEndian32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

// The CRC covers the type and the data but not the length, and the length counts the data alone,
// so a chunk takes 12 bytes more than its data; an empty IEND is 12 bytes.
std::string PngChunk(std::string_view type, std::string_view data) {
  std::string typed = std::string(type) + std::string(data);
  const uLong crc =
      crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
  return BigEndian32(static_cast<uint32_t>(data.size())) + typed +
         BigEndian32(static_cast<uint32_t>(crc));
}

// Each row is one filter byte followed by width × 4 RGBA bytes, so 40 × 30 gives 30 × 161 = 4830
// raw bytes. The values (x * 7 + y * 13) & 0xFF make neighbouring rows differ.
std::string CompressedRows(int width, int height) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');  // filter: none
    for (int x = 0; x < width * 4; ++x)
      raw.push_back(static_cast<char>((x * 7 + y * 13) & 0xFF));
  }
  // compressBound is zlib's worst case for this input, so the buffer is always large enough;
  // compress2 then lowers `length` to the bytes actually written.
  uLongf length = compressBound(static_cast<uLong>(raw.size()));
  std::string compressed(length, '\0');
  // Level 9 is the strongest compression.
  if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &length,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                9) != Z_OK) {
    std::abort();
  }
  // Trims the buffer to the compressed size that compress2 reported.
  compressed.resize(length);
  return compressed;
}

// The standard 8-byte PNG signature, with its length given explicitly.
constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

// The IHDR data is 13 bytes: width and height, then five single bytes. The five bytes are built
// with an explicit length because they contain NULs that would end a plain C string.
std::string PngHeader(int width, int height) {
  return PngChunk("IHDR", BigEndian32(static_cast<uint32_t>(width)) +
                              BigEndian32(static_cast<uint32_t>(height)) +
                              std::string("\x08\x06\x00\x00\x00", 5));  // 8-bit RGBA
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // Truncates any file already at `path`.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// Every value other than Folder yields "Zip".
const char* NameOf(PackKind kind) {
  return kind == PackKind::Folder ? "Folder" : "Zip";
}

// Once `ok` turns false, the remaining entries are skipped. The writer is still closed and freed.
bool WriteZip(const std::string& path, const std::vector<PackEntry>& entries) {
  archive* writer = archive_write_new();
  archive_write_set_format_zip(writer);
  bool ok = archive_write_open_filename(writer, path.c_str()) == ARCHIVE_OK;
  for (const PackEntry& entry : entries) {
    if (!ok)
      break;
    archive_entry* header = archive_entry_new();
    archive_entry_set_pathname(header, entry.name.c_str());
    // 0644 for every entry. Folders raise it to 0755 below.
    archive_entry_set_perm(header, 0644);
    switch (entry.kind) {
      case EntryKind::File:
        archive_entry_set_filetype(header, AE_IFREG);
        // A regular file's size goes into its header before the header is written. Folders and
        // links carry no data.
        archive_entry_set_size(header, static_cast<la_int64_t>(entry.bytes.size()));
        break;
      case EntryKind::Folder:
        archive_entry_set_filetype(header, AE_IFDIR);
        archive_entry_set_perm(header, 0755);
        break;
      case EntryKind::Link:
        archive_entry_set_filetype(header, AE_IFLNK);
        // For a link, `bytes` holds the target path, not content.
        archive_entry_set_symlink(header, entry.bytes.c_str());
        break;
    }
    ok = archive_write_header(writer, header) == ARCHIVE_OK;
    // Empty files write a header only.
    if (ok && entry.kind == EntryKind::File && !entry.bytes.empty()) {
      // Counts as success only when the single write accepts every byte.
      ok = archive_write_data(writer, entry.bytes.data(), entry.bytes.size()) ==
           static_cast<la_ssize_t>(entry.bytes.size());
    }
    archive_entry_free(header);
  }
  // The close comes first in the expression, so it runs even after an earlier failure instead of
  // being skipped by `&&`.
  ok = archive_write_close(writer) == ARCHIVE_OK && ok;
  archive_write_free(writer);
  return ok;
}

// In the folder form, each entry's parent folders are created before the entry itself, so a name
// like "de/x.language" works without a separate Folder entry.
bool MakePack(PackKind kind, const std::string& path, const std::vector<PackEntry>& entries) {
  if (kind == PackKind::Zip)
    return WriteZip(path, entries);
  std::error_code error;
  std::filesystem::create_directories(path, error);
  for (const PackEntry& entry : entries) {
    const std::filesystem::path target = std::filesystem::path(path) / entry.name;
    std::filesystem::create_directories(target.parent_path(), error);
    switch (entry.kind) {
      case EntryKind::File:
        WriteFile(target.string(), entry.bytes);
        break;
      case EntryKind::Folder:
        std::filesystem::create_directories(target, error);
        break;
      case EntryKind::Link:
        // Creates a link at `target` that points to `bytes` as given. A relative target resolves
        // from the link's own folder.
        std::filesystem::create_symlink(entry.bytes, target, error);
        break;
    }
  }
  return !error;
}

// Returns an empty list if the file cannot be opened. Reading stops at the first header that is
// not ARCHIVE_OK, either at the end or on an error. Entry data is never read, and libarchive skips
// it when it moves to the next header.
std::vector<std::string> ZipEntryNames(const std::string& path) {
  std::vector<std::string> names;
  archive* reader = archive_read_new();
  archive_read_support_format_zip(reader);
  if (archive_read_open_filename(reader, path.c_str(), 65536) == ARCHIVE_OK) {
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
      names.push_back(archive_entry_pathname(entry));
    }
  }
  archive_read_free(reader);
  return names;
}

// The text starts with a UTF-8 BOM and uses CRLF line ends. With a null name, the tLangFileNAME
// line is left out and the other header values say "nameless". For example,
// LanguageFile("Deutsch") gives "tLangFileDATE = date of Deutsch". `body` is appended unchanged,
// so it must open its own group, such as "[Main]".
std::string LanguageFile(const char* name, std::string_view body, std::string_view version) {
  std::string text = "\xEF\xBB\xBF; made by the language tests\r\n[LANGUAGE FILE]\r\n";
  if (name != nullptr)
    text += "tLangFileNAME = " + std::string(name) + "\r\n";
  const std::string of = name == nullptr ? std::string("nameless") : std::string(name);
  text += "tLangFileVERSION = " + std::string(version) + "\r\n";
  text += "tLangFileDATE = date of " + of + "\r\n";
  text += "tLangFileAUTHOR = author of " + of + "\r\n";
  text += "tLangFileLANGID = id of " + of + "\r\n";
  text += "tLangFileSOFTWARE = Sumvane\r\n";
  text += body;
  return text;
}

// A complete image: signature, IHDR, one IDAT and an empty IEND.
std::string PngImage(int width, int height) {
  return std::string(kPngSignature) + PngHeader(width, height) +
         PngChunk("IDAT", CompressedRows(width, height)) + PngChunk("IEND", "");
}

// The signature and the IHDR chunk take 8 + 25 = 33 bytes. The padding data gets imageDataEnd − 33
// − 12 − IDAT-chunk bytes. For example, with a 1000-byte IDAT chunk and imageDataEnd 2000, the
// padding data is 955 bytes, its chunk spans bytes 33 to 1000, and the IDAT chunk ends at byte
// 2000.
std::string PngWithImageDataEndingAt(size_t imageDataEnd, size_t totalSize) {
  const std::string imageData = PngChunk("IDAT", CompressedRows(40, 30));
  std::string png = std::string(kPngSignature) + PngHeader(40, 30);
  const size_t chunkOverhead = 12;
  // Aborts when there is no room even for a padding chunk with empty data.
  if (imageDataEnd < png.size() + chunkOverhead + imageData.size())
    std::abort();
  // A private ancillary chunk, which decoders pass over.
  png += PngChunk("zpAd",
                  std::string(imageDataEnd - png.size() - chunkOverhead - imageData.size(), 'p'));
  png += imageData;
  png += PngChunk("IEND", "");
  // After the 12-byte IEND, the image must still fit within totalSize.
  if (png.size() > totalSize)
    std::abort();
  // Filler bytes bring the result to exactly totalSize.
  png.append(totalSize - png.size(), 'J');
  return png;
}
