/*
 * Converts the save records to the byte layouts kept in the save file and back. RecordWriter and
 * RecordReader move little-endian fields. COMMON and SAVEDATA2 have fixed layouts. SCENE, ALBUM
 * and value_data are runs of zero-terminated texts closed by one more zero byte. CutCp932 trims
 * CP932 text to a byte limit without splitting a two-byte character. The media record helpers pack
 * a figure name, a background and lists of left figures into one fixed MediaRecord.
 */
#include "script/save/save_records.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "lib/utf16.h"
#include "textscript/variables.h"

namespace {

// Appends little-endian fields to a byte vector.
class RecordWriter {
 public:
  // Holds a reference, so the vector must outlive the writer.
  explicit RecordWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  // Low byte first: 0x1234 is written as 34 12, and U32 of 0x11223344 as 44 33 22 11.
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), p, p + size);
  }
  void Text(std::string_view text) {  // with its zero byte
    Bytes(text.data(), text.size());
    U8(0);
  }

 private:
  std::vector<uint8_t>& out_;
};

// Reads little-endian fields from a buffer whose size the caller has checked.
class RecordReader {
 public:
  // Does no bounds checks; each caller checks the size first.
  explicit RecordReader(const uint8_t* p) : p_(p) {}
  uint16_t U16() {
    uint16_t v = static_cast<uint16_t>(p_[0] | p_[1] << 8);
    p_ += 2;
    return v;
  }
  uint32_t U32() {
    // Read into `low` first so the two calls happen in order; inside one expression their order
    // would be unspecified.
    uint32_t low = U16();
    return low | static_cast<uint32_t>(U16()) << 16;
  }
  void Bytes(void* out, size_t size) {
    std::memcpy(out, p_, size);
    p_ += size;
  }

 private:
  const uint8_t* p_;
};

void WriteName(RecordWriter& w, const char16_t (&name)[kPlayerNameUnits]) {
  // Writes every unit of the field, including those after the terminator.
  for (char16_t unit : name) w.U16(unit);
}

void ReadName(RecordReader& r, char16_t (&name)[kPlayerNameUnits]) {
  for (char16_t& unit : name) unit = r.U16();
  name[kPlayerNameUnits - 1] = 0;  // a name without a terminator ends at the field's end
}

// The next zero-terminated text at `pos` that ends inside the bytes; false when none does.
bool NextText(const uint8_t* bytes, size_t size, size_t& pos, std::string_view& text) {
  if (pos >= size) return false;
  const auto* start = bytes + pos;
  // Searches only the bytes left. For "ab\0c" from pos 0 the result is "ab" with pos 3, and then
  // "c" has no zero, so the next call returns false.
  const auto* end = static_cast<const uint8_t*>(std::memchr(start, 0, size - pos));
  if (end == nullptr) return false;
  text = std::string_view(reinterpret_cast<const char*>(start), static_cast<size_t>(end - start));
  pos += text.size() + 1;
  return true;
}

// The byte ranges that open a two-byte CP932 character.
bool IsCp932LeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

std::string TextInField(const char* field, size_t size) {
  // strnlen stops at `size`, so an unterminated field gives all `size` bytes.
  return std::string(field, strnlen(field, size));
}

}  // namespace

std::string_view CutCp932(std::string_view text, size_t limit) {
  // Only the text before the first zero byte counts.
  text = text.substr(0, text.find('\0'));
  size_t end = 0;
  while (end < text.size()) {
    // A lead byte in the last position counts as one byte. With limit 2, a two-byte character
    // followed by 'A' keeps only the pair, since adding 'A' would reach 3; with limit 1 the result
    // is empty.
    size_t length = IsCp932LeadByte(static_cast<uint8_t>(text[end])) && end + 1 < text.size() ? 2 : 1;
    if (end + length > limit) break;
    end += length;
  }
  return text.substr(0, end);
}

// ---- COMMON ----

std::vector<uint8_t> EncodeCommonRecord(const CommonRecord& record) {
  std::vector<uint8_t> bytes;
  // The field order below fixes the stored layout.
  bytes.reserve(kCommonRecordSize);
  RecordWriter w(bytes);
  w.U32(record.last_slot);
  WriteName(w, record.first_name);
  WriteName(w, record.second_name);
  w.Bytes(record.read_pages, sizeof(record.read_pages));
  return bytes;
}

void DecodeCommonRecord(const uint8_t* bytes, size_t size, CommonRecord& record) {
  // Encodes the caller's record to get a full-size buffer, then lays the stored bytes over it. A
  // 4-byte value replaces only last_slot, and bytes past the full size are ignored.
  std::vector<uint8_t> full = EncodeCommonRecord(record);
  if (bytes != nullptr) std::memcpy(full.data(), bytes, std::min(size, full.size()));
  RecordReader r(full.data());
  record.last_slot = r.U32();
  ReadName(r, record.first_name);
  ReadName(r, record.second_name);
  r.Bytes(record.read_pages, sizeof(record.read_pages));
}

bool IsPageRead(const CommonRecord& record, int32_t page) {
  if (page < 0 || page >= kReadPageCount) return false;
  // Page 0 is the top bit of byte 0. Page 10 is byte 1, mask 0x80 >> 2 = 0x20.
  return (record.read_pages[page / 8] & (0x80 >> (page % 8))) != 0;
}

void MarkPageRead(CommonRecord& record, int32_t page) {
  if (page < 0 || page >= kReadPageCount) return;
  record.read_pages[page / 8] |= static_cast<uint8_t>(0x80 >> (page % 8));
}

// ---- SCENE and ALBUM ----

std::vector<uint8_t> EncodeNameList(const std::vector<std::u16string>& names) {
  std::vector<uint8_t> bytes;
  RecordWriter w(bytes);
  // Each name is converted to ANSI and zero-terminated; the extra zero closes the list, so an
  // empty list is {0}.
  for (const auto& name : names) w.Text(WideToAnsiString(name));
  w.U8(0);
  return bytes;
}

std::vector<std::u16string> DecodeNameList(const uint8_t* bytes, size_t size) {
  std::vector<std::u16string> names;
  size_t pos = 0;
  std::string_view name;
  while (NextText(bytes, size, pos, name) && !name.empty()) names.push_back(AnsiToWideString(name));
  return names;
}

// ---- value_data ----

std::vector<uint8_t> EncodeVariables(const TextScript::VariableTable& table) {
  std::vector<uint8_t> bytes;
  RecordWriter w(bytes);
  table.ForEach([&w](const TextScript::ScriptVariable& variable) {
    // Each variable is its name, a zero, and then a 4-byte value.
    w.Text(WideToAnsiString(variable.name.View()));
    // A text variable's value is a pointer of this process; it has no meaning in a file.
    w.U32(static_cast<uint32_t>(variable.type == TextScript::kVariableInteger ? variable.value.number : 0));
  });
  w.U8(0);
  return bytes;
}

void DecodeVariables(const uint8_t* bytes, size_t size, TextScript::VariableTable& table) {
  size_t pos = 0;
  std::string_view name;
  // Stops when fewer than 4 bytes follow a name, dropping that name.
  while (NextText(bytes, size, pos, name) && !name.empty() && size - pos >= 4) {
    // Read unsigned, then cast, so a negative number comes back as it was written, in two's
    // complement.
    int32_t value = static_cast<int32_t>(RecordReader(bytes + pos).U32());
    pos += 4;
    table.Set(AnsiToWideString(name), value);
  }
}

// ---- SAVEDATA2 ----

std::vector<uint8_t> EncodeSaveData2(const SaveData2& record) {
  std::vector<uint8_t> bytes;
  bytes.reserve(kSaveData2Size);
  RecordWriter w(bytes);
  w.U32(record.reserved);
  w.Bytes(record.comment, sizeof(record.comment));
  const SaveDateTime& t = record.time;
  // Each field is written on its own, so the bytes follow this order and not the struct's memory
  // layout.
  for (uint16_t field : {t.year, t.month, t.day_of_week, t.day, t.hour, t.minute, t.second, t.milliseconds}) w.U16(field);
  w.U32(static_cast<uint32_t>(record.page));
  const win::BITMAPINFOHEADER& h = record.thumbnail_header;
  w.U32(h.biSize);
  w.U32(static_cast<uint32_t>(h.biWidth));
  w.U32(static_cast<uint32_t>(h.biHeight));
  w.U16(h.biPlanes);
  w.U16(h.biBitCount);
  w.U32(h.biCompression);
  w.U32(h.biSizeImage);
  w.U32(static_cast<uint32_t>(h.biXPelsPerMeter));
  w.U32(static_cast<uint32_t>(h.biYPelsPerMeter));
  w.U32(h.biClrUsed);
  w.U32(h.biClrImportant);
  w.Bytes(record.thumbnail_pixels, sizeof(record.thumbnail_pixels));
  for (const MediaRecord& media : record.media) w.Bytes(media.bytes, sizeof(media.bytes));
  return bytes;
}

bool DecodeSaveData2(const uint8_t* bytes, size_t size, SaveData2& record) {
  // The size must match exactly; otherwise nothing in `record` is changed.
  if (bytes == nullptr || size != kSaveData2Size) return false;
  RecordReader r(bytes);
  record.reserved = r.U32();
  r.Bytes(record.comment, sizeof(record.comment));
  SaveDateTime& t = record.time;
  for (uint16_t* field : {&t.year, &t.month, &t.day_of_week, &t.day, &t.hour, &t.minute, &t.second, &t.milliseconds}) {
    *field = r.U16();
  }
  record.page = static_cast<int32_t>(r.U32());
  win::BITMAPINFOHEADER& h = record.thumbnail_header;
  h.biSize = r.U32();
  h.biWidth = static_cast<int32_t>(r.U32());
  h.biHeight = static_cast<int32_t>(r.U32());
  h.biPlanes = r.U16();
  h.biBitCount = r.U16();
  h.biCompression = r.U32();
  h.biSizeImage = r.U32();
  h.biXPelsPerMeter = static_cast<int32_t>(r.U32());
  h.biYPelsPerMeter = static_cast<int32_t>(r.U32());
  h.biClrUsed = r.U32();
  h.biClrImportant = r.U32();
  r.Bytes(record.thumbnail_pixels, sizeof(record.thumbnail_pixels));
  for (MediaRecord& media : record.media) r.Bytes(media.bytes, sizeof(media.bytes));
  return true;
}

void SetSaveComment(SaveData2& record, std::string_view comment_cp932) {
  // Zeroed first so the field is padded. The cut to one byte less than the field always leaves a
  // terminator.
  std::memset(record.comment, 0, sizeof(record.comment));
  std::string_view text = CutCp932(comment_cp932, sizeof(record.comment) - 1);
  std::copy(text.begin(), text.end(), record.comment);  // also for an empty view without data
}

std::string GetSaveComment(const SaveData2& record) {
  return TextInField(record.comment, sizeof(record.comment) - 1);
}

void SetMediaRecord(MediaRecord& record, uint8_t state, std::string_view name_cp932) {
  // Byte 0 holds the state, and the name starts at byte 1. Cutting to two bytes less than the
  // record leaves a zero after the name.
  std::memset(record.bytes, 0, sizeof(record.bytes));
  record.bytes[0] = state;
  std::string_view name = CutCp932(name_cp932, sizeof(record.bytes) - 2);
  std::copy(name.begin(), name.end(), record.bytes + 1);
}

std::string GetMediaName(const MediaRecord& record) {
  // Reads at most the bytes after the state byte.
  return TextInField(reinterpret_cast<const char*>(record.bytes + 1), sizeof(record.bytes) - 1);
}

// ---- Figure lists and the ground of a right-hand figure ----

namespace {

constexpr size_t kLongestName = sizeof(MediaRecord::bytes) - 2;  // after the state byte, with a zero

// The zero-terminated text at `pos` inside the record; false when it does not end inside it.
bool FieldText(const MediaRecord& record, size_t& pos, std::string& text) {
  // Works like NextText, but inside the record's fixed bytes.
  if (pos >= sizeof(record.bytes)) return false;
  const auto* start = record.bytes + pos;
  const auto* end = static_cast<const uint8_t*>(std::memchr(start, 0, sizeof(record.bytes) - pos));
  if (end == nullptr) return false;
  text.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(end - start));
  pos += text.size() + 1;
  return true;
}

bool ZeroFrom(const MediaRecord& record, size_t pos) {
  // Past the end counts as all zeros.
  return pos >= sizeof(record.bytes) ||
         std::all_of(record.bytes + pos, std::end(record.bytes), [](uint8_t byte) { return byte == 0; });
}

// The bytes a list takes in a record.
size_t ListBytes(const FigureList& figures) {
  size_t bytes = 0;
  for (const std::string& name : figures) bytes += name.size() + 1;
  // {"ab","c"} takes 3 + 2 bytes plus one kMediaSet between them, 6 in all, as WriteList lays them
  // out.
  return figures.empty() ? 0 : bytes + figures.size() - 1;
}

// A figure code's letter: its first character.
std::string_view Letter(std::string_view name) {
  // Called only with names that are not empty, so name[0] exists.
  return CutCp932(name, IsCp932LeadByte(static_cast<uint8_t>(name[0])) ? 2 : 1);
}

// Writes the list at `pos` (FiguresThatFit has made it fit).
void WriteList(MediaRecord& record, size_t pos, const FigureList& figures) {
  for (size_t i = 0; i < figures.size(); ++i) {
    // Writes no zeros; the terminators come from the record being zeroed beforehand, by
    // SetLeftFigureRecord or by SetMediaRecord.
    if (i > 0) record.bytes[pos++] = kMediaSet;
    std::copy(figures[i].begin(), figures[i].end(), record.bytes + pos);
    pos += figures[i].size() + 1;
  }
}

// The list that starts at `pos`: a name, then each figure after it led by kMediaSet, closed by
// zeros; an empty first name is an empty list. False when the bytes are not such a list.
bool ReadList(const MediaRecord& record, size_t pos, FigureList& figures) {
  figures.clear();
  std::string name;
  if (!FieldText(record, pos, name)) return false;
  // An empty first name is an empty list only when every byte after it is zero.
  if (name.empty()) return ZeroFrom(record, pos);
  figures.push_back(name);
  while (pos < sizeof(record.bytes) && record.bytes[pos] == kMediaSet) {
    ++pos;
    // A kMediaSet must be followed by a name that is not empty.
    if (!FieldText(record, pos, name) || name.empty()) return false;
    figures.push_back(name);
  }
  return ZeroFrom(record, pos);
}

}  // namespace

FigureList FiguresThatFit(const FigureList& figures, size_t room) {
  FigureList named;
  for (const std::string& name : figures) {
    // Names are cut to what a record can hold, and those that become empty are dropped.
    const std::string_view cut = CutCp932(name, kLongestName);
    if (!cut.empty()) named.emplace_back(cut);
  }
  while (!named.empty() && ListBytes(named) > room) {
    size_t drop = named.size() - 1;  // the oldest
    // From the newest end, the first figure whose letter an earlier figure already has is dropped.
    // With {"A1","B1","A2"} and room 6: "A2" is dropped (11 bytes), then "B1" as the last (7
    // bytes), leaving {"A1"} at 3 bytes.
    for (size_t i = named.size(); i-- > 1;) {
      const auto later = std::find_if(named.begin(), named.begin() + static_cast<std::ptrdiff_t>(i),
                                      [&](const std::string& name) { return Letter(name) == Letter(named[i]); });
      if (later != named.begin() + static_cast<std::ptrdiff_t>(i)) {
        drop = i;
        break;
      }
    }
    named.erase(named.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  return named;
}

void SetLeftFigureRecord(MediaRecord& record, const FigureList& figures) {
  record = MediaRecord{};
  // Byte 0 holds kMediaSet, so the list gets the rest of the record.
  const FigureList kept = FiguresThatFit(figures, sizeof(record.bytes) - 1);
  if (kept.empty()) return;
  record.bytes[0] = kMediaSet;
  WriteList(record, 1, kept);
}

FigureList GetLeftFigures(const MediaRecord& record) {
  if (record.bytes[0] != kMediaSet) return {};
  FigureList figures;
  if (ReadList(record, 1, figures) && !figures.empty()) return figures;
  // Bytes that do not read as a list fall back to the text after byte 0 as a single name.
  std::string name = GetMediaName(record);
  if (name.empty()) return {};
  return {name};
}

void SetFigureRecord(MediaRecord& record, std::string_view figure_cp932, const FigureGround& ground) {
  SetMediaRecord(record, kBackgroundFigure, figure_cp932);
  // Other background states store only the figure.
  if (ground.background_state > kBackgroundPicture) return;
  // Only the background text before its first zero byte is stored.
  const std::string_view background = std::string_view(ground.background).substr(0, ground.background.find('\0'));
  // Just past the state byte, the figure name and its zero.
  size_t pos = 1 + GetMediaName(record).size() + 1;
  // The background first, with an empty list after it; then the left figures, as far as they fit.
  if (pos + 1 + background.size() + 1 + 1 > sizeof(record.bytes)) return;
  record.bytes[pos++] = ground.background_state;
  std::copy(background.begin(), background.end(), record.bytes + pos);
  pos += background.size() + 1;
  // The left figures get whatever room is left after the background.
  WriteList(record, pos, FiguresThatFit(ground.left_figures, sizeof(record.bytes) - pos));
}

FigureGround GetFigureGround(const MediaRecord& record) {
  FigureGround ground;
  // A record of any other state has no ground.
  if (record.bytes[0] != kBackgroundFigure) return FigureGround{};
  size_t pos = 1;
  std::string figure;
  // The figure name must be followed by at least one byte, the background state.
  if (!FieldText(record, pos, figure) || pos >= sizeof(record.bytes)) return FigureGround{};
  ground.background_state = record.bytes[pos++];
  if (ground.background_state > kBackgroundPicture || !FieldText(record, pos, ground.background)) {
    return FigureGround{};
  }
  // Bytes left over from an older, longer name are no ground: a ground has its code only with a
  // picture, and nothing after its list.
  const bool picture = ground.background_state == kBackgroundPicture;
  // A picture needs a code, and no other state may have one; otherwise the list is read from here.
  if (picture == ground.background.empty() || !ReadList(record, pos, ground.left_figures)) return FigureGround{};
  return ground;
}
