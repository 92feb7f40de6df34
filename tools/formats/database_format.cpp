// A database's `.dat` and `.project` files ⇄ one JSON source
// (`Data/BasicData/DataBase.dat.json` for `DataBase.dat` + `DataBase.project`).
#include <set>

#include "data/database_io.h"
#include "formats/format_registry.h"
#include "platform/text.h"

namespace lantern::tool {

namespace {

using json = Json;

// Each stem matches only with ".dat" appended.
constexpr std::string_view kStems[] = {"Data/BasicData/DataBase", "Data/BasicData/CDataBase",
                                       "Data/BasicData/SysDataBase"};

bool Matches(std::string_view path) {
  // The length check first limits a match to exactly the stem plus ".dat", with ASCII case ignored
  // in the comparison.
  for (std::string_view stem : kStems)
    if (path.size() == stem.size() + 4 && EqualsIgnoringAsciiCase(path, std::string(stem) + ".dat")) return true;
  return false;
}

std::string ProjectPath(std::string_view mainPath) {
  // Drops the last four characters, the ".dat" that Matches requires. For example,
  // "Data/BasicData/DataBase.dat" becomes "Data/BasicData/DataBase.project".
  return std::string(mainPath.substr(0, mainPath.size() - 4)) + ".project";
}

// The .project file is the only companion; Build writes it and Dump requires it.
std::vector<std::string> Companions(std::string_view mainPath) { return {ProjectPath(mainPath)}; }

// ---- build ----------------------------------------------------------------

bool GetInt(const json& object, const char* key, int64_t min, int64_t max, int64_t fallback, const std::string& where,
            int64_t& out, std::string& error) {
  // The key is appended to the path, so errors read like "types[0].layoutMarker".
  return IntFromJson(object, key, min, max, fallback, where + "." + key, out, error);
}

bool GetText(const json& object, const char* key, const std::string& where, std::string& out, std::string& error) {
  // An absent key clears `out` and succeeds, so a missing name or memo becomes empty text.
  auto it = object.find(key);
  if (it == object.end()) {
    out.clear();
    return true;
  }
  return TextFromJson(*it, where + "." + key, out, error);
}

bool GetTextList(const json& value, const std::string& where, std::vector<std::string>& out, std::string& error) {
  // `out` is cleared before the type check, so a failed call leaves it empty. A call that succeeds
  // replaces the whole list, as at the "entryNames" step.
  out.clear();
  if (!value.is_array()) {
    error = where + ": expected an array of texts";
    return false;
  }
  for (size_t i = 0; i < value.size(); ++i) {
    std::string text;
    if (!TextFromJson(value[i], where + "[" + std::to_string(i) + "]", text, error)) return false;
    out.push_back(std::move(text));
  }
  return true;
}

bool GetIntList(const json& value, const std::string& where, int64_t min, int64_t max, std::vector<int64_t>& out,
                std::string& error) {
  out.clear();
  if (!value.is_array()) {
    error = where + ": expected an array of numbers";
    return false;
  }
  for (size_t i = 0; i < value.size(); ++i) {
    // Each element must be an integer within min..max. The first bad one stops the loop and
    // reports a path such as "x.numberList[3]".
    if (!value[i].is_number_integer() || value[i].get<int64_t>() < min || value[i].get<int64_t>() > max) {
      error = where + "[" + std::to_string(i) + "]: expected a whole number from " + std::to_string(min) + " to " +
              std::to_string(max);
      return false;
    }
    out.push_back(value[i].get<int64_t>());
  }
  return true;
}

bool BuildEntry(const json& entry, const std::string& where, TypeData& data, int32_t e, std::string& error) {
  // Slots are stored entry by entry. Number slot s of entry e is at e*numberSlots+s, so with 4
  // number slots, entry 2 slot 1 is index 9. Texts use textSlots the same way.
  auto number = [&](int32_t slot) -> int32_t& { return data.numbers[static_cast<size_t>(e) * data.numberSlots + slot]; };
  auto setText = [&](int32_t slot, std::string_view text) { data.texts.Set(static_cast<size_t>(e) * data.textSlots + slot, text); };
  // An entry takes one of two forms: "values" with one value per field in field order, or raw
  // "numbers" and "texts". When "values" is present, the raw keys are ignored.
  if (entry.contains("values")) {
    const json& values = entry["values"];
    if (!values.is_array() || values.size() != data.fieldCodes.size()) {
      error = where + ".values: expected one value per field (" + std::to_string(data.fieldCodes.size()) + ")";
      return false;
    }
    for (size_t f = 0; f < values.size(); ++f) {
      std::string at = where + ".values[" + std::to_string(f) + "]";
      int32_t code = data.fieldCodes[f];
      // The thousands of a field code give its kind and the remainder its slot. Code 1005 is
      // number slot 5, code 2003 is text slot 3, and codes of other kinds have no storage and must
      // be null. Division truncates toward zero, so -1005 gives kind -1 and lands in the
      // no-storage case.
      int32_t slot = code % 1000;
      if (code / 1000 == 1) {
        // `return error = ..., false` uses the comma operator to set the message and return false
        // in one statement.
        if (slot >= data.numberSlots) return error = at + ": the field's slot is past the entry's number slots", false;
        if (!values[f].is_number_integer() || values[f].get<int64_t>() < INT32_MIN || values[f].get<int64_t>() > INT32_MAX)
          return error = at + ": expected a 32-bit whole number", false;
        number(slot) = static_cast<int32_t>(values[f].get<int64_t>());
      } else if (code / 1000 == 2) {
        if (slot >= data.textSlots) return error = at + ": the field's slot is past the entry's text slots", false;
        std::string text;
        if (!TextFromJson(values[f], at, text, error)) return false;
        setText(slot, text);
      } else if (!values[f].is_null()) {
        return error = at + ": the field has no storage; expected null", false;
      }
    }
    return true;
  }
  std::vector<int64_t> numbers;
  std::vector<std::string> texts;
  // An absent list defaults to an empty array, which passes the size check only when that slot
  // count is zero.
  if (!GetIntList(entry.value("numbers", json::array()), where + ".numbers", INT32_MIN, INT32_MAX, numbers, error) ||
      !GetTextList(entry.value("texts", json::array()), where + ".texts", texts, error))
    return false;
  // The counts must match exactly; with 3 number slots, exactly three numbers are required.
  if (numbers.size() != static_cast<size_t>(data.numberSlots) || texts.size() != static_cast<size_t>(data.textSlots)) {
    error = where + ": expected " + std::to_string(data.numberSlots) + " numbers and " +
            std::to_string(data.textSlots) + " texts";
    return false;
  }
  for (int32_t i = 0; i < data.numberSlots; ++i) number(i) = static_cast<int32_t>(numbers[i]);
  for (int32_t i = 0; i < data.textSlots; ++i) setText(i, texts[i]);
  return true;
}

bool BuildType(const json& source, const std::string& where, TypeData& data, TypeDefinition& def, std::string& error) {
  if (!source.is_object()) return error = where + ": expected an object", false;
  // An absent "head" means "withMode".
  std::string head = source.value("head", "withMode");
  if (head == "fieldCount") data.head = DatHead::FieldCount;
  else if (head == "minusOne") data.head = DatHead::MinusOne;
  else if (head == "withMode") data.head = DatHead::WithMode;
  else return error = where + ".head: expected \"fieldCount\", \"minusOne\" or \"withMode\"", false;
  int64_t v = 0;
  // layoutMarker must be negative. An absent key gives -1 for the minusOne head and -2 otherwise,
  // which matches DumpType writing it only for withMode and only when it is not -2.
  if (!GetInt(source, "layoutMarker", INT32_MIN, -1, data.head == DatHead::MinusOne ? -1 : -2, where, v, error))
    return false;
  data.layoutMarker = static_cast<int32_t>(v);
  if (!GetInt(source, "entryNameMode", INT32_MIN, INT32_MAX, 0, where, v, error)) return false;
  data.entryNameMode = static_cast<int32_t>(v);
  if (!GetText(source, "name", where, def.name, error) || !GetText(source, "memo", where, def.memo, error)) return false;

  const json& fields = source.value("fields", json::array());
  if (!fields.is_array()) return error = where + ".fields: expected an array", false;
  size_t fieldCount = fields.size();
  // Every per-field definition list is sized to the field count so each field below is filled by
  // index.
  def.fieldNames.resize(fieldCount);
  def.fieldSettingTexts.resize(fieldCount);
  def.fieldTextLists.resize(fieldCount);
  def.fieldNumberLists.resize(fieldCount);
  def.fieldInitialValues.resize(fieldCount);
  for (size_t f = 0; f < fieldCount; ++f) {
    std::string at = where + ".fields[" + std::to_string(f) + "]";
    const json& field = fields[f];
    if (!field.is_object()) return error = at + ": expected an object", false;
    // "code" is the one required field key, and the order of the codes sets the order of an
    // entry's "values".
    if (!field.contains("code")) return error = at + ".code: missing", false;
    if (!GetInt(field, "code", INT32_MIN, INT32_MAX, 0, at, v, error)) return false;
    data.fieldCodes.push_back(static_cast<int32_t>(v));
    if (!GetText(field, "name", at, def.fieldNames[f], error)) return false;
    if (!GetInt(field, "initial", INT32_MIN, INT32_MAX, 0, at, v, error)) return false;
    def.fieldInitialValues[f] = static_cast<int32_t>(v);
    if (!GetText(field, "settingText", at, def.fieldSettingTexts[f], error)) return false;
    if (field.contains("textList") && !GetTextList(field["textList"], at + ".textList", def.fieldTextLists[f], error))
      return false;
    if (field.contains("numberList")) {
      std::vector<int64_t> list;
      if (!GetIntList(field["numberList"], at + ".numberList", INT32_MIN, INT32_MAX, list, error)) return false;
      def.fieldNumberLists[f].assign(list.begin(), list.end());
    }
  }
  // The entry storage below is sized from numberSlots and textSlots, so this call comes after
  // every field code has been pushed and before the entries are allocated.
  data.ReshapeSlots();

  int32_t fieldsI = static_cast<int32_t>(fieldCount);
  // Without "settingBytes" the type gets min(fieldCount, kMaxSettingBytes) zeros. When the key is
  // present, GetIntList replaces the vector with the given list, whatever its length, and the
  // limit is checked afterwards.
  std::vector<int64_t> settingBytes(std::min<size_t>(fieldCount, kMaxSettingBytes), 0);
  if (source.contains("settingBytes") && !GetIntList(source["settingBytes"], where + ".settingBytes", 0, 255, settingBytes, error))
    return false;
  if (settingBytes.size() > static_cast<size_t>(kMaxSettingBytes))
    return error = where + ".settingBytes: at most 100", false;
  for (size_t i = 0; i < settingBytes.size(); ++i) def.fieldSettingBytes[i] = static_cast<uint8_t>(settingBytes[i]);
  // Count 0 is the number of setting bytes. Counts 1 to 4 default to the field count and are
  // overridden by "T", "L", "M" and "V", each within 0..field count. For example, 5 fields with
  // {"L": 2} give {n, 5, 2, 5, 5}.
  def.extendedCounts = {static_cast<int32_t>(settingBytes.size()), fieldsI, fieldsI, fieldsI, fieldsI};
  if (auto it = source.find("extendedCounts"); it != source.end()) {
    const char* keys[] = {"T", "L", "M", "V"};
    for (int k = 0; k < 4; ++k) {
      if (!GetInt(*it, keys[k], 0, fieldsI, fieldsI, where + ".extendedCounts", v, error)) return false;
      def.extendedCounts[k + 1] = static_cast<int32_t>(v);
    }
  }

  const json& entries = source.value("entries", json::array());
  if (!entries.is_array()) return error = where + ".entries: expected an array", false;
  // Number and text storage for every entry is allocated up front, filled with zeros and empty
  // text, so BuildEntry writes by index.
  data.entryCount = static_cast<int32_t>(entries.size());
  data.numbers.assign(entries.size() * data.numberSlots, 0);
  data.texts.assign(entries.size() * data.textSlots);
  def.entryNames.resize(entries.size());
  for (size_t e = 0; e < entries.size(); ++e) {
    std::string at = where + ".entries[" + std::to_string(e) + "]";
    if (!entries[e].is_object()) return error = at + ": expected an object", false;
    if (!GetText(entries[e], "name", at, def.entryNames[e], error)) return false;
    if (!BuildEntry(entries[e], at, data, static_cast<int32_t>(e), error)) return false;
  }
  // A top-level "entryNames" replaces the whole list, per-entry names included, and its length may
  // differ from the entry count. DumpType writes it only in that case.
  if (source.contains("entryNames") && !GetTextList(source["entryNames"], where + ".entryNames", def.entryNames, error))
    return false;
  return true;
}

bool Build(const json& source, std::string_view mainPath, FileBytes& out, std::string& error) {
  DatFileInfo info;
  if (auto it = source.find("header"); it != source.end()) {
    std::vector<int64_t> header;
    if (!GetIntList(*it, "header", 0, 255, header, error)) return false;
    if (header.size() != 10) return error = "header: expected 10 numbers", false;
    for (size_t i = 0; i < 10; ++i) info.header[i] = static_cast<uint8_t>(header[i]);
  }
  int64_t v = 0;
  // versionMarker must be 0xC0 or 0xC1 and defaults to 0xC1. endMarker and projectLayout default
  // to whatever versionMarker was read.
  if (!IntFromJson(source, "versionMarker", 0xC0, 0xC1, 0xC1, "versionMarker", v, error)) return false;
  info.versionMarker = static_cast<uint8_t>(v);
  if (!IntFromJson(source, "endMarker", 0, 255, info.versionMarker, "endMarker", v, error)) return false;
  info.endMarker = static_cast<uint8_t>(v);
  if (!IntFromJson(source, "projectLayout", 0xC0, 0xC1, info.versionMarker, "projectLayout", v, error)) return false;
  uint8_t layout = static_cast<uint8_t>(v);

  Database db;
  // The lists start empty, so only the types given in the JSON are written.
  db.types.clear();
  db.definitions.clear();
  const json& types = source.value("types", json::array());
  if (!types.is_array()) return error = "types: expected an array", false;
  for (size_t t = 0; t < types.size(); ++t) {
    TypeData data;
    TypeDefinition def;
    if (!BuildType(types[t], "types[" + std::to_string(t) + "]", data, def, error)) return false;
    // For any layout other than 0xC1 all five extended counts become -1; DumpType shows the
    // extended details only for layout 0xC1.
    if (layout != 0xC1) def.extendedCounts = {-1, -1, -1, -1, -1};
    db.types.push_back(std::move(data));
    db.definitions.push_back(std::move(def));
  }
  // Both files are written from the same database: the .dat uses the header and markers, and the
  // .project uses the layout.
  out[std::string(mainPath)] = WriteDatabaseDat(db, info);
  out[ProjectPath(mainPath)] = WriteDatabaseProject(db, layout);
  return true;
}

// ---- dump -----------------------------------------------------------------

// True when every kind-1 and kind-2 slot is named by exactly one field, so
// that an entry can be shown as one value per field.
bool SlotsByField(const TypeData& data) {
  // Number slots and text slots are collected separately, and a repeated slot returns false at
  // once. Codes 1000 and 2000 pass, while 1000 and 1000 fail. The highest slot of each kind must
  // also lie below that kind's slot count.
  std::set<int32_t> numbers, texts;
  for (int32_t code : data.fieldCodes) {
    if (code / 1000 == 1 && !numbers.insert(code % 1000).second) return false;
    if (code / 1000 == 2 && !texts.insert(code % 1000).second) return false;
  }
  return (numbers.empty() || *numbers.rbegin() < data.numberSlots) && (texts.empty() || *texts.rbegin() < data.textSlots);
}

json DumpType(const TypeData& data, const TypeDefinition* def, bool extended) {
  static const TypeDefinition kNone;
  // A missing definition is replaced by one shared empty definition, so the type gets an empty
  // name, unnamed fields and no extended details.
  if (!def) def = &kNone;
  json type = json::object();
  type["name"] = TextToJson(def->name);
  if (!def->memo.empty()) type["memo"] = TextToJson(def->memo);
  // The head is spelled the way BuildType accepts it.
  type["head"] = data.head == DatHead::FieldCount ? "fieldCount" : data.head == DatHead::MinusOne ? "minusOne" : "withMode";
  if (data.head == DatHead::WithMode && data.layoutMarker != -2) type["layoutMarker"] = data.layoutMarker;
  if (data.entryNameMode != 0) type["entryNameMode"] = data.entryNameMode;

  size_t fieldCount = data.fieldCodes.size();
  json fields = json::array();
  for (size_t f = 0; f < fieldCount; ++f) {
    json field = json::object();
    field["code"] = data.fieldCodes[f];
    // A field gets an empty name when the definition lists fewer names than there are codes.
    field["name"] = f < def->fieldNames.size() ? TextToJson(def->fieldNames[f]) : json("");
    // Extended details appear only for layout 0xC1, and zeros or empty members are left out,
    // matching BuildType's defaults.
    if (extended) {
      if (f < def->fieldInitialValues.size() && def->fieldInitialValues[f] != 0)
        field["initial"] = def->fieldInitialValues[f];
      if (f < def->fieldSettingTexts.size() && !def->fieldSettingTexts[f].empty())
        field["settingText"] = TextToJson(def->fieldSettingTexts[f]);
      if (f < def->fieldTextLists.size() && !def->fieldTextLists[f].empty()) {
        json list = json::array();
        for (const auto& s : def->fieldTextLists[f]) list.push_back(TextToJson(s));
        field["textList"] = std::move(list);
      }
      if (f < def->fieldNumberLists.size() && !def->fieldNumberLists[f].empty())
        field["numberList"] = def->fieldNumberLists[f];
    }
    fields.push_back(std::move(field));
  }
  type["fields"] = std::move(fields);

  if (extended) {
    int32_t fieldsI = static_cast<int32_t>(fieldCount);
    const auto& counts = def->extendedCounts;
    // A negative count 0 means no setting bytes are written; otherwise the first counts[0] bytes
    // are.
    if (counts[0] >= 0) {
      std::vector<int> bytes(def->fieldSettingBytes.begin(), def->fieldSettingBytes.begin() + counts[0]);
      type["settingBytes"] = bytes;
    }
    json ext = json::object();
    const char* keys[] = {"T", "L", "M", "V"};
    for (int k = 0; k < 4; ++k)
      if (counts[k + 1] >= 0 && counts[k + 1] != fieldsI) ext[keys[k]] = counts[k + 1];
    if (!ext.empty()) type["extendedCounts"] = std::move(ext);
  }

  // Names go into each entry only when there is exactly one per entry; otherwise they go into a
  // separate "entryNames" list.
  bool namesPerEntry = def->entryNames.size() == static_cast<size_t>(data.entryCount);
  bool byField = SlotsByField(data);
  json entries = json::array();
  for (int32_t e = 0; e < data.entryCount; ++e) {
    json entry = json::object();
    if (namesPerEntry && !def->entryNames[e].empty()) entry["name"] = TextToJson(def->entryNames[e]);
    const int32_t* numbers = data.numbers.data() + static_cast<size_t>(e) * data.numberSlots;
    auto texts = [&](int32_t slot) { return data.texts[static_cast<size_t>(e) * data.textSlots + slot]; };
    // When fields name the slots uniquely, the entry is shown as values in field order; otherwise
    // it is shown as raw slot arrays, the two forms BuildEntry accepts.
    if (byField) {
      json values = json::array();
      for (int32_t code : data.fieldCodes) {
        if (code / 1000 == 1) values.push_back(numbers[code % 1000]);
        else if (code / 1000 == 2) values.push_back(TextToJson(texts(code % 1000)));
        else values.push_back(nullptr);
      }
      entry["values"] = std::move(values);
    } else {
      entry["numbers"] = std::vector<int32_t>(numbers, numbers + data.numberSlots);
      json list = json::array();
      for (int32_t i = 0; i < data.textSlots; ++i) list.push_back(TextToJson(texts(i)));
      entry["texts"] = std::move(list);
    }
    entries.push_back(std::move(entry));
  }
  type["entries"] = std::move(entries);
  if (!namesPerEntry) {
    json names = json::array();
    for (const auto& s : def->entryNames) names.push_back(TextToJson(s));
    type["entryNames"] = std::move(names);
  }
  return type;
}

bool Dump(const FileBytes& files, std::string_view mainPath, json& out, std::string& error) {
  std::vector<uint8_t> dat = files.at(std::string(mainPath));
  auto project = files.find(ProjectPath(mainPath));
  // The .project file must be present before either file is read.
  if (project == files.end()) return error = "the .project file beside it is missing", false;
  Database db;
  uint8_t layout = 0;
  DatFileInfo info;
  // Each read status maps to its own message. The .project file is read only after the .dat
  // succeeds, using the layout read from the .dat.
  switch (ReadDatabaseDat(dat, db, layout, &info, mainPath, nullptr)) {
    case DatStatus::Ok: break;
    case DatStatus::BadVersion: return error = "not a database file (unknown version marker)", false;
    case DatStatus::BadEndMarker: return error = "the end marker is wrong (damaged or old file)", false;
    case DatStatus::Damaged: return error = "the file is damaged (it ends early or a count is out of range)", false;
    case DatStatus::ChecksumFailed: return error = "the checksum does not match", false;
  }
  if (!ReadDatabaseProject(project->second, db, layout))
    return error = "the .project file is damaged (it ends early or a count is out of range)", false;

  out = json::object();
  out["format"] = "database";
  out["header"] = info.header;
  out["versionMarker"] = info.versionMarker;
  // endMarker is written only when it differs from versionMarker, which Build uses as its
  // fallback.
  if (info.endMarker != info.versionMarker) out["endMarker"] = info.endMarker;
  json types = json::array();
  for (size_t t = 0; t < db.types.size(); ++t)
    types.push_back(DumpType(db.types[t], t < db.definitions.size() ? &db.definitions[t] : nullptr, layout == 0xC1));
  out["types"] = std::move(types);
  return true;
}

}  // namespace

const FileFormat& DatabaseFormat() {
  // Giving Companions makes the .project file travel with the .dat in both directions.
  static const FileFormat kFormat{"database", Matches, Companions, Build, Dump};
  return kFormat;
}

}  // namespace lantern::tool
