// The binary records of the save file "save.dat": the COMMON system record, the SCENE and ALBUM
// name lists, the variable snapshot of a slot and the slot header SAVEDATA2.
//
// Every record is little-endian and written field by field with explicit sizes, so that files of
// the 32-bit system load and files written here are what it would write. Record bytes come from the
// user's disk: every decoder is bounded by the bytes it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/bitmap.h"

namespace TextScript {
class VariableTable;
}

// The part of `text` (code page 932) before its first zero byte, cut to at most `limit` bytes
// without splitting a double-byte character.
std::string_view CutCp932(std::string_view text, size_t limit);

// ---- COMMON: the player's last slot, names and read pages ----

constexpr size_t kCommonRecordSize = 2308;
constexpr size_t kPlayerNameUnits = 64;       // terminator included
constexpr int32_t kReadPageCount = 16384;     // pages 0 to 16383
constexpr uint32_t kNoSlotChosen = 0xFFFFFFFF;

struct CommonRecord {
  uint32_t last_slot = kNoSlotChosen;         // list index last chosen in the save dialog
  char16_t first_name[kPlayerNameUnits] = {};   // family name, "#1" in message text
  char16_t second_name[kPlayerNameUnits] = {};  // given name, "#2"
  uint8_t read_pages[kReadPageCount / 8] = {};  // page n: bit 0x80 >> (n % 8) of byte n / 8
  friend bool operator==(const CommonRecord&, const CommonRecord&) = default;
};

std::vector<uint8_t> EncodeCommonRecord(const CommonRecord& record);
// Lays the stored bytes over the record: a short blob (or none) keeps the record's values for the
// bytes it lacks, a long one is cut. Each name ends at its terminator and at 63 units.
void DecodeCommonRecord(const uint8_t* bytes, size_t size, CommonRecord& record);

// Pages outside 0 to 16383 are never read and cannot be marked.
bool IsPageRead(const CommonRecord& record, int32_t page);
void MarkPageRead(CommonRecord& record, int32_t page);

// ---- SCENE and ALBUM: lists of names ----

// Each name as code page 932 text with a zero byte, then one more zero byte.
std::vector<uint8_t> EncodeNameList(const std::vector<std::u16string>& names);
// The names up to the empty name that ends the list; the end of the bytes also ends it (a name
// cut by it is dropped). No bytes at all is an empty list.
std::vector<std::u16string> DecodeNameList(const uint8_t* bytes, size_t size);

// ---- value_data: the variable snapshot of a slot ----

// For each variable in table order: the name as code page 932 text with a zero byte, then the
// value as a little-endian i32; then one zero byte. A text variable's value is written as 0.
std::vector<uint8_t> EncodeVariables(const TextScript::VariableTable& table);
// Sets each stored (name, value) as an integer variable of `table`, in stored order, up to the
// empty name that ends the list; the end of the bytes also ends it (a pair cut by it is dropped).
void DecodeVariables(const uint8_t* bytes, size_t size, TextScript::VariableTable& table);

// ---- SAVEDATA2: the header record of a save slot ----

constexpr size_t kSaveData2Size = 65796;
constexpr size_t kSaveSummarySize = 56;    // the bytes the slot list shows
constexpr size_t kSaveCommentSize = 36;    // terminator included
constexpr size_t kThumbnailPixelBytes = 65536;
constexpr int32_t kThumbnailWidth = 140;
constexpr int32_t kThumbnailHeight = 105;
constexpr size_t kMediaRecordSize = 32;
constexpr size_t kMediaRecordCount = 5;

// Local date and time with the field order of the Windows record.
struct SaveDateTime {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day_of_week = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t milliseconds = 0;
};

// The scene's media in the order of the record.
enum MediaSlot : size_t {
  kMediaBackground = 0,
  kMediaFigure = 1,
  kMediaMusic = 2,
  kMediaEffect1 = 3,
  kMediaEffect2 = 4,
};

// A state byte followed by a code page 932 name with a zero byte.
struct MediaRecord {
  uint8_t bytes[kMediaRecordSize] = {};
  friend bool operator==(const MediaRecord&, const MediaRecord&) = default;
};

// The media record states.
constexpr uint8_t kBackgroundBlack = 0;
constexpr uint8_t kBackgroundWhite = 1;
constexpr uint8_t kBackgroundPicture = 2;
constexpr uint8_t kBackgroundFigure = 3;  // a right-hand figure, with what lies under it
constexpr uint8_t kMediaSet = 1;          // left figure, music
constexpr uint8_t kEffectOnce = 1;        // effect channels
constexpr uint8_t kEffectLoop = 2;

struct SaveData2 {
  uint32_t reserved = 0;
  char comment[kSaveCommentSize] = {};  // code page 932 with a terminator
  SaveDateTime time;
  int32_t page = 0;                     // the page to resume from
  win::BITMAPINFOHEADER thumbnail_header = {};  // all zero: no thumbnail
  uint8_t thumbnail_pixels[kThumbnailPixelBytes] = {};
  MediaRecord media[kMediaRecordCount];
};

std::vector<uint8_t> EncodeSaveData2(const SaveData2& record);
// False (the record untouched) unless exactly kSaveData2Size bytes are given.
[[nodiscard]] bool DecodeSaveData2(const uint8_t* bytes, size_t size, SaveData2& record);

// Zero-fills the comment field and copies the text into it, cut to 35 bytes so the terminator
// always fits and never in the middle of a double-byte character.
void SetSaveComment(SaveData2& record, std::string_view comment_cp932);
// The comment up to its terminator, at most 35 bytes.
std::string GetSaveComment(const SaveData2& record);

// Fills a media record with the state byte and the name (cut to 30 bytes, never in the middle of
// a double-byte character) and zero-fills the rest.
void SetMediaRecord(MediaRecord& record, uint8_t state, std::string_view name_cp932);
// The name after the state byte up to its terminator, inside the record.
std::string GetMediaName(const MediaRecord& record);

// Left-hand figures stand in lists with the one shown last first: each was composed over the ones
// after it.
using FigureList = std::vector<std::string>;

// What lies under a right-hand figure: the background (black, white or a picture with its code)
// and the left-hand figures composed before it (none: empty).
struct FigureGround {
  uint8_t background_state = kBackgroundBlack;
  std::string background;
  FigureList left_figures;
  friend bool operator==(const FigureGround&, const FigureGround&) = default;
};

// The figures of a list that a record keeps in `room` bytes, in the list's order: each takes its
// name and a zero byte, and each after the first one byte more. While they do not fit, a figure goes
// that a later one of the same letter was composed over (the oldest such first), else the oldest.
FigureList FiguresThatFit(const FigureList& figures, size_t room);

// The left-figure record: kMediaSet and the figure shown last, as a one-figure record has it; then
// for each figure under it, as far as they fit (FiguresThatFit), the byte kMediaSet, its name and a
// zero byte; the rest zero. An empty list empties the record.
void SetLeftFigureRecord(MediaRecord& record, const FigureList& figures);
// The left figures of a record: none unless it is set with a name; its name, then the figures under
// it when the bytes after the name are a well-formed list closed by zeros (else the name alone, as
// in records written before the figures under it were kept).
FigureList GetLeftFigures(const MediaRecord& record);

// A right-hand figure's background record: kBackgroundFigure and the figure's name, then after the
// name's zero byte the ground's state byte and the background's name with a zero byte, then the
// ground's left figures as the left-figure record lays them out after its state byte (none: one
// zero byte); the rest zero. What does not fit the record is left out, the left figures before the
// background: without room for the background the figure stands on black, as in records written
// before grounds were kept.
void SetFigureRecord(MediaRecord& record, std::string_view figure_cp932, const FigureGround& ground);
// The ground of a right-hand figure's record. A record that carries none (written before grounds
// were kept, or whose bytes after the name are not a ground) gives black without left figures.
FigureGround GetFigureGround(const MediaRecord& record);
