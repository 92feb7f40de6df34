/*
 * Keeps the table of supported game file formats and the shared steps around them: picking a
 * format for a path, building game files from a JSON source, and dumping them back with a
 * round-trip check. When that check fails, the dump keeps base64 copies of the original bytes. It
 * also holds the helpers that format sources share: Shift-JIS text to and from JSON with a hex
 * escape for bytes that do not survive conversion, base64, ranged integer reads and an indented
 * JSON printer. BuildSource and DumpSource reach each format only through its function pointers,
 * and both walk files in the order AllFiles gives.
 */
#include "formats/format_registry.h"

#include "platform/text.h"

namespace lantern::tool {

std::span<const FileFormat* const> FileFormats() {
  // Built once on the first call. The order is also the lookup order of FormatForGameFile, so when
  // two formats match the same path the earlier entry wins.
  static const FileFormat* const kFormats[] = {
      &GameInfoFormat(),
      &DatabaseFormat(),
      &CommonEventsFormat(),
      &MapFormat(),
      &TilesetFormat(),
      &SaveFormat(),
  };
  return kFormats;
}

// Returns null when no format claims the path, so callers can skip files that no format handles.
const FileFormat* FormatForGameFile(std::string_view path) {
  for (const FileFormat* f : FileFormats())
    if (f->matches(path)) return f;
  return nullptr;
}

namespace {

// The main file always comes first, followed by the companions in the order the format returns
// them. BuildSource and DumpSource both rely on this to address the same set of files.
std::vector<std::string> AllFiles(const FileFormat& format, std::string_view mainPath) {
  std::vector<std::string> paths{std::string(mainPath)};
  if (format.companions)
    for (auto& c : format.companions(mainPath)) paths.push_back(c);
  return paths;
}

}  // namespace

bool BuildSource(const FileFormat& format, const Json& source, std::string_view mainPath, FileBytes& out,
                 std::string& error) {
  if (!source.is_object()) {
    error = "the source is not a JSON object";
    return false;
  }
  // A missing "format" member is accepted; only a present one naming another format is rejected.
  if (auto it = source.find("format"); it != source.end() && *it != format.name) {
    error = "\"format\" is " + it->dump() + ", expected \"" + format.name + "\"";
    return false;
  }
  // When "verbatim" is present the readable fields are ignored and every file comes from its
  // base64 copy, keyed by the part of the path after the last '/'. For example,
  // "Data/BasicData/DataBase.dat" is looked up as "DataBase.dat". A missing or undecodable copy of
  // any one file fails the whole build.
  if (auto it = source.find("verbatim"); it != source.end()) {
    for (const std::string& path : AllFiles(format, mainPath)) {
      // With no '/' in the path, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
      // path becomes the name.
      std::string name = path.substr(path.find_last_of('/') + 1);
      auto file = it->find(name);
      std::vector<uint8_t> bytes;
      if (file == it->end() || !file->is_string() || !Base64Decode(file->get<std::string>(), bytes)) {
        error = "verbatim." + name + ": missing or not base64";
        return false;
      }
      out[path] = std::move(bytes);
    }
    return true;
  }
  return format.build(source, mainPath, out, error);
}

bool DumpSource(const FileFormat& format, const FileBytes& files, std::string_view mainPath, Json& out,
                std::string& error, std::string& note) {
  if (!format.dump(files, mainPath, out, error)) return false;
  FileBytes rebuilt;
  std::string buildError;
  // Builds the dump again and compares byte for byte. A failed build, whose error is discarded,
  // also counts as a mismatch, as does a file missing on either side.
  bool same = format.build(out, mainPath, rebuilt, buildError);
  for (const std::string& path : AllFiles(format, mainPath)) {
    auto a = files.find(path);
    auto b = rebuilt.find(path);
    if (a == files.end() || b == rebuilt.end() || a->second != b->second) same = false;
  }
  if (!same) {
    // Only files present in the input are copied, under the same base-name keys BuildSource reads,
    // so building this JSON gives back those input bytes.
    Json verbatim = Json::object();
    for (const std::string& path : AllFiles(format, mainPath)) {
      auto a = files.find(path);
      if (a != files.end()) verbatim[path.substr(path.find_last_of('/') + 1)] = Base64Encode(a->second);
    }
    out["verbatim"] = std::move(verbatim);
    note = "not in the layout our writers produce; the original bytes are kept under \"verbatim\" "
           "(remove that member to build from the readable fields)";
  }
  return true;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  // The size test comes first so substr never starts before the beginning of text.
  return text.size() >= suffix.size() && EqualsIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

Json TextToJson(std::string_view sjis) {
  std::string utf8 = SjisToUtf8(sjis);
  // Keeps UTF-8 only when converting back yields exactly the input bytes; otherwise the next build
  // would change the text.
  std::optional<std::string> back = Utf8ToSjisStrict(utf8);
  if (back && *back == sjis) return utf8;
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  // Each byte becomes two lower-case hex digits, high nibble first: a byte 0xA5 gives "a5".
  for (unsigned char c : sjis) {
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  return Json{{"sjis", hex}};
}

bool TextFromJson(const Json& value, std::string_view field, std::string& out, std::string& error) {
  if (value.is_string()) {
    std::optional<std::string> sjis = Utf8ToSjisStrict(value.get_ref<const std::string&>());
    if (!sjis) {
      error = std::string(field) + ": the text " + value.dump() + " has a character that Shift-JIS cannot hold";
      return false;
    }
    out = std::move(*sjis);
    return true;
  }
  // This is the escape TextToJson writes; upper-case digits are accepted as well.
  if (value.is_object() && value.contains("sjis") && value["sjis"].is_string()) {
    const std::string& hex = value["sjis"].get_ref<const std::string&>();
    auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    out.clear();
    // Reads two digits at a time. An odd length leaves a final digit without a partner, so lo is
    // -1 and the text is rejected; for example, "4a1" fails at its third digit.
    for (size_t i = 0; i < hex.size(); i += 2) {
      int hi = digit(hex[i]), lo = i + 1 < hex.size() ? digit(hex[i + 1]) : -1;
      if (hi < 0 || lo < 0) {
        error = std::string(field) + ": \"sjis\" must be pairs of hex digits";
        return false;
      }
      out += static_cast<char>(hi * 16 + lo);
    }
    return true;
  }
  error = std::string(field) + ": expected a text";
  return false;
}

namespace {
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string out;
  // Every started group of three bytes gives four characters: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Packs up to three bytes into 24 bits, treating missing ones as zero. The last group pads
    // with '=' for each absent byte, so the single byte 0x4D encodes as "TQ==".
    uint32_t v = bytes[i] << 16;
    if (i + 1 < bytes.size()) v |= bytes[i + 1] << 8;
    if (i + 2 < bytes.size()) v |= bytes[i + 2];
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[v & 63] : '=';
  }
  return out;
}

bool Base64Decode(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  // A length that is not a multiple of four is rejected before any output is written.
  if (text.size() % 4) return false;
  auto value = [](char c) -> int {
    const char* p = std::char_traits<char>::find(kBase64, 64, c);
    return p ? static_cast<int>(p - kBase64) : -1;
  };
  for (size_t i = 0; i < text.size(); i += 4) {
    // Counts the '=' in the last two places of the group; padding is allowed only in the final
    // group.
    int pad = (text[i + 3] == '=') + (text[i + 2] == '=');
    if (pad && i + 4 != text.size()) return false;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      // Padded places contribute zero bits. Any other character outside the alphabet fails the
      // decode, and out may then hold part of the result.
      int d = (k >= 4 - pad) ? 0 : value(text[i + k]);
      if (d < 0) return false;
      v = (v << 6) | static_cast<uint32_t>(d);
    }
    // A group yields 3 bytes, or 2 with one '=' and 1 with two.
    out.push_back(static_cast<uint8_t>(v >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>(v >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(v));
  }
  return true;
}

bool IntFromJson(const Json& object, const char* key, int64_t min, int64_t max, int64_t fallback,
                 std::string_view field, int64_t& out, std::string& error) {
  auto it = object.find(key);
  // An absent key yields fallback without checking it against min and max.
  if (it == object.end()) {
    out = fallback;
    return true;
  }
  // A number written with a fraction or exponent is not an integer here and is rejected like an
  // out-of-range one.
  if (!it->is_number_integer() || it->get<int64_t>() < min || it->get<int64_t>() > max) {
    error = std::string(field) + ": expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
            ", got " + it->dump();
    return false;
  }
  out = it->get<int64_t>();
  return true;
}

}  // namespace lantern::tool

namespace lantern::tool {

namespace {

// A container counts as flat when none of its values is an array or object, except the one-member
// {"sjis": ...} objects that TextToJson produces, which print like plain text.
bool IsFlat(const Json& value) {
  for (const auto& v : value)
    if (v.is_structured() && !(v.is_object() && v.size() == 1 && v.contains("sjis"))) return false;
  return true;
}

void Pretty(const Json& value, int indent, std::string& out) {
  // Small objects of plain values fit on one line.
  if (value.is_object() && !value.empty() && IsFlat(value)) {
    std::string line = value.dump();
    // dump() only measures the length here; the compact form is printed through Pretty again so
    // nested values get the same spacing. An object whose dump is 120 characters takes the
    // multi-line branch below instead.
    if (line.size() <= 100) {
      out += "{";
      size_t i = 0;
      for (auto it = value.begin(); it != value.end(); ++it, ++i) {
        out += i ? ", " : "";
        out += Json(it.key()).dump() + ": ";
        Pretty(it.value(), indent, out);
      }
      out += "}";
      return;
    }
  }
  // Arrays holding objects or arrays get one element per line; flat arrays fall through to the
  // single-line branch further down.
  if (value.is_array() && !value.empty() && !IsFlat(value)) {
    out += "[\n";
    for (size_t i = 0; i < value.size(); ++i) {
      out.append(indent + 2, ' ');
      Pretty(value[i], indent + 2, out);
      out += i + 1 < value.size() ? ",\n" : "\n";
    }
    out.append(indent, ' ');
    out += ']';
  } else if (value.is_object() && !value.empty()) {
    out += "{\n";
    size_t i = 0;
    for (auto it = value.begin(); it != value.end(); ++it, ++i) {
      out.append(indent + 2, ' ');
      out += Json(it.key()).dump();
      out += ": ";
      Pretty(it.value(), indent + 2, out);
      out += i + 1 < value.size() ? ",\n" : "\n";
    }
    out.append(indent, ' ');
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    for (size_t i = 0; i < value.size(); ++i) {
      if (i) out += ", ";
      out += value[i].dump();
    }
    out += ']';
  } else {
    out += value.dump();
  }
}

}  // namespace

std::string PrettyJson(const Json& value) {
  std::string out;
  Pretty(value, 0, out);
  // The trailing newline makes written files end with one.
  out += '\n';
  return out;
}

}  // namespace lantern::tool
