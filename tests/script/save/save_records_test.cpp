/*
 * Tests how save records turn into bytes and back: a common record with a last slot, two player
 * names and read-page bits; name lists; variable snapshots; and the SAVEDATA2 header with its
 * thumbnail and media records, including the figure-and-ground and left-figure layouts packed into
 * a media record. Most tests build a record, encode it, check bytes at fixed offsets and decode it
 * again. The malformed tests instead copy hand-made byte strings into exactly sized buffers or
 * records and check what each decoder keeps. The helpers turn text into bytes, read little-endian
 * words and list a variable table for comparison.
 */
#include "script/save/save_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "textscript/variables.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The string_view carries its own length, so zero bytes inside the text are copied too, which the
// variable and name-list cases rely on.
Bytes B(std::string_view text) { return Bytes(text.begin(), text.end()); }

uint32_t U32At(const Bytes& bytes, size_t offset) {
  // Bytes 04 03 02 01 give 0x01020304. The top byte is widened to uint32_t first, because shifting
  // a promoted int holding 0x80 or more left by 24 would overflow a signed int.
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// Table entries as "NAME=value" in table order.
std::vector<std::string> Entries(const TextScript::VariableTable& table) {
  std::vector<std::string> out;
  table.ForEach([&out](const TextScript::ScriptVariable& v) {
    // Each UTF-16 unit of the name is narrowed to one char, which keeps the ASCII names used here.
    // Only the numeric value is printed, so a text variable shows its number field.
    out.push_back(std::string(v.name.View().begin(), v.name.View().end()) + "=" + std::to_string(v.value.number));
  });
  return out;
}

// ---- COMMON ----

TEST(CommonRecord, LayoutIsLittleEndianWithFixedOffsets) {
  CommonRecord record;
  record.last_slot = 0x01020304;
  std::u16string first = u"山田";
  // Copies the terminator as well: two units plus a zero unit, six bytes in all.
  std::memcpy(record.first_name, first.c_str(), (first.size() + 1) * 2);
  record.second_name[0] = u'A';
  MarkPageRead(record, 0);
  MarkPageRead(record, 9);
  // The last page is 16383, so the bits fill 2048 bytes from offset 260, and the record ends at
  // byte 2307. Each name field is 128 bytes, at offsets 4 and 132.
  MarkPageRead(record, kReadPageCount - 1);

  Bytes bytes = EncodeCommonRecord(record);
  ASSERT_EQ(bytes.size(), kCommonRecordSize);
  EXPECT_EQ(U32At(bytes, 0), 0x01020304u);
  EXPECT_EQ(bytes[4], 0x71);  // 山 U+5C71, little-endian
  EXPECT_EQ(bytes[5], 0x5C);
  EXPECT_EQ(bytes[6], 0x30);  // 田 U+7530
  EXPECT_EQ(bytes[132], 'A');
  EXPECT_EQ(bytes[260], 0x80);         // page 0: the most significant bit of byte 0
  // Page 9 sits in byte 9 / 8 = 1, at bit 0x80 >> (9 % 8) = 0x40.
  EXPECT_EQ(bytes[261], 0x40);         // page 9: bit 0x40 of byte 1
  EXPECT_EQ(bytes[2307], 0x01);        // page 16383

  CommonRecord back;
  DecodeCommonRecord(bytes.data(), bytes.size(), back);
  EXPECT_EQ(back.last_slot, 0x01020304u);
  EXPECT_EQ(std::u16string(back.first_name), u"山田");
  EXPECT_EQ(std::u16string(back.second_name), u"A");
  EXPECT_TRUE(IsPageRead(back, 9));
  EXPECT_FALSE(IsPageRead(back, 8));
}

TEST(CommonRecord, NewRecordHasNoSlotNamesOrPages) {
  Bytes bytes = EncodeCommonRecord(CommonRecord{});
  // A default record stores 0xFFFFFFFF as its last slot, and every byte after it is zero.
  EXPECT_EQ(U32At(bytes, 0), 0xFFFFFFFFu);
  EXPECT_TRUE(std::all_of(bytes.begin() + 4, bytes.end(), [](uint8_t b) { return b == 0; }));
}

TEST(CommonRecord, PagesOutsideTheBitsAreNeverRead) {
  CommonRecord record;
  // Negative pages and pages at or past kReadPageCount are ignored by MarkPageRead and reported
  // unread, so the encoded record stays the default one.
  for (int32_t page : {-1, kReadPageCount, INT32_MIN, INT32_MAX}) {
    MarkPageRead(record, page);
    EXPECT_FALSE(IsPageRead(record, page));
  }
  EXPECT_EQ(EncodeCommonRecord(record), EncodeCommonRecord(CommonRecord{}));
}

// ---- Name lists ----

TEST(NameList, NamesAreCodePage932WithZeroBytesAndAFinalZero) {
  // An empty list is just the final zero. Each name is followed by its own zero, and a further
  // zero ends the list.
  EXPECT_EQ(EncodeNameList({}), Bytes{0});
  Bytes bytes = EncodeNameList({u"あ1", u"B"});
  EXPECT_EQ(bytes, (Bytes{0x82, 0xA0, '1', 0, 'B', 0, 0}));
  EXPECT_EQ(DecodeNameList(bytes.data(), bytes.size()), (std::vector<std::u16string>{u"あ1", u"B"}));
}

// ---- Variables ----

TEST(VariableData, WrittenInTableOrderWithLittleEndianValues) {
  TextScript::VariableTable table;
  table.Set(u"A2", -2);
  table.Set(u"B", 0x01020304);
  table.Set(u"A1", 7);  // same hash as A2 ("A"): after it
  Bytes bytes = EncodeVariables(table);
  // Each entry is the name, a zero and a 4-byte little-endian value, so -2 is FE FF FF FF. A zero
  // byte ends the snapshot: 7 + 7 + 6 + 1 = 21 bytes.
  Bytes expected = B(std::string_view("A2\0\xFE\xFF\xFF\xFF" "A1\0\x07\0\0\0" "B\0\x04\x03\x02\x01" "\0", 21));
  EXPECT_EQ(bytes, expected);

  TextScript::VariableTable back;
  // After decoding, B holds 0x01020304 = 16909060, and the entries come out in table order rather
  // than in the order they were set.
  back.Set(u"B", 99);  // an existing variable is overwritten, others are added
  DecodeVariables(bytes.data(), bytes.size(), back);
  EXPECT_EQ(Entries(back), (std::vector<std::string>{"A2=-2", "A1=7", "B=16909060"}));
}

TEST(VariableData, EmptyTableIsOneZeroAndTextValuesAreWrittenAsZero) {
  TextScript::VariableTable table;
  EXPECT_EQ(EncodeVariables(table), Bytes{0});
  table.Insert(new TextScript::ScriptVariable(u"T", "text"));
  // A text variable keeps its name but writes four zero value bytes: T, 0, 0 0 0 0, then the final
  // zero, 7 bytes.
  EXPECT_EQ(EncodeVariables(table), B(std::string_view("T\0\0\0\0\0\0", 7)));
}

// The snapshot is not bound to the 64 KiB buffer of the 32-bit system: a larger one is written whole.
TEST(VariableData, SnapshotsLargerThan64KiBAreWrittenWhole) {
  TextScript::VariableTable table;
  for (int i = 0; i < 4000; ++i) {
    // The shortest name, such as "A_VARIABLE_0", has 12 characters, so each entry takes at least
    // 17 bytes, and 4000 entries exceed 68000 bytes.
    std::string name = std::string(1, static_cast<char>('A' + i % 26)) + "_VARIABLE_" + std::to_string(i);
    table.Set(std::u16string(name.begin(), name.end()), i);
  }
  Bytes bytes = EncodeVariables(table);
  EXPECT_GT(bytes.size(), 65536u);
  EXPECT_EQ(bytes.back(), 0);
  TextScript::VariableTable back;
  DecodeVariables(bytes.data(), bytes.size(), back);
  EXPECT_EQ(Entries(back), Entries(table));
}

// ---- SAVEDATA2 ----

TEST(SaveData2, LayoutHasTheFixedOffsetsAndRoundTrips) {
  // The record holds a 65536-byte pixel area, so it is allocated on the heap rather than the
  // stack.
  auto record = std::make_unique<SaveData2>();
  SetSaveComment(*record, "comment");
  record->time = {2024, 5, 3, 17, 13, 45, 30, 999};
  record->page = -5;
  record->thumbnail_header.biSize = 40;
  record->thumbnail_header.biWidth = kThumbnailWidth;
  record->thumbnail_header.biHeight = -kThumbnailHeight;
  record->thumbnail_header.biBitCount = 32;
  record->thumbnail_pixels[0] = 0xAB;
  record->thumbnail_pixels[kThumbnailPixelBytes - 1] = 0xCD;
  SetMediaRecord(record->media[kMediaBackground], 2, "bg01");
  SetMediaRecord(record->media[kMediaEffect2], 1, "se");

  Bytes bytes = EncodeSaveData2(*record);
  ASSERT_EQ(bytes.size(), kSaveData2Size);
  EXPECT_EQ(U32At(bytes, 0), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4])), "comment");
  // The time is eight 16-bit fields from offset 40, so the year is at 40 and the last field, 999,
  // is at 54.
  EXPECT_EQ(bytes[40] | bytes[41] << 8, 2024);
  EXPECT_EQ(bytes[54] | bytes[55] << 8, 999);
  EXPECT_EQ(U32At(bytes, 56), static_cast<uint32_t>(-5));
  EXPECT_EQ(U32At(bytes, 60), 40u);
  EXPECT_EQ(U32At(bytes, 64), 140u);
  // The negative height is stored in two's complement, as the page -5 is at offset 56.
  EXPECT_EQ(U32At(bytes, 68), static_cast<uint32_t>(-105));
  EXPECT_EQ(bytes[74], 32);
  EXPECT_EQ(bytes[100], 0xAB);
  // The pixels run from offset 100 for 65536 bytes, up to 65635. The media records follow at
  // 65636, and kMediaEffect2 starts 128 bytes after kMediaBackground.
  EXPECT_EQ(bytes[65635], 0xCD);
  EXPECT_EQ(bytes[65636], 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[65637])), "bg01");
  EXPECT_EQ(bytes[65764], 1);

  auto back = std::make_unique<SaveData2>();
  ASSERT_TRUE(DecodeSaveData2(bytes.data(), bytes.size(), *back));
  // Encoding the decoded record must give the same bytes, so no field is lost or moved.
  EXPECT_EQ(EncodeSaveData2(*back), bytes);
  EXPECT_EQ(GetSaveComment(*back), "comment");
  EXPECT_EQ(GetMediaName(back->media[kMediaBackground]), "bg01");
}

// Texts longer than their fields are cut so the terminator fits, never inside a double-byte character.
TEST(SaveData2, CommentAndMediaNamesAreCutToTheirFields) {
  struct Case {
    std::string text;
    std::string comment;  // as stored, at most 35 bytes
  };
  const Case cases[] = {
      {std::string(40, 'x'), std::string(35, 'x')},
      {std::string(34, 'x') + "\x82\xA0", std::string(34, 'x')},     // あ would end at byte 36
      {std::string(33, 'x') + "\x82\xA0z", std::string(33, 'x') + "\x82\xA0"},
      {std::string("ab\0cd", 5), "ab"},
  };
  auto record = std::make_unique<SaveData2>();
  for (const Case& c : cases) {
    // Fills the field with a non-zero byte, so a missing terminator would show in the result.
    std::memset(record->comment, 0x7F, sizeof(record->comment));
    SetSaveComment(*record, c.text);
    EXPECT_EQ(GetSaveComment(*record), c.comment);
    EXPECT_EQ(record->comment[35], 0);
  }
  SetSaveComment(*record, std::string_view{});  // no text at all, not even a buffer
  EXPECT_EQ(GetSaveComment(*record), "");
  MediaRecord media;
  // The state byte is written even when the name is empty.
  SetMediaRecord(media, 1, std::string_view{});
  EXPECT_EQ(media.bytes[0], 1);
  EXPECT_EQ(GetMediaName(media), "");
  SetMediaRecord(media, 3, std::string(40, 'n'));
  EXPECT_EQ(media.bytes[0], 3);
  // A name is cut to 30 bytes after the state byte, and byte 31 stays zero.
  EXPECT_EQ(GetMediaName(media), std::string(30, 'n'));
  EXPECT_EQ(media.bytes[31], 0);
}

// ---- Malformed stored bytes: every decoder stays inside what it is given ----

TEST(FigureRecord, KeepsItsGroundAfterTheName) {
  struct Case {
    const char* what;
    FigureGround ground;
    const char* after_name;  // the bytes after the name's zero byte, up to the last one written
    size_t after_size;
  };
  const Case cases[] = {
      {"a background and a left figure", {kBackgroundPicture, "BGC000001", {"A000101"}}, "\2BGC000001\0A000101", 19},
      {"white without a left figure", {kBackgroundWhite, "", {}}, "\1\0", 3},
      {"black", {kBackgroundBlack, "", {}}, "", 0},
      {"white and two left figures, the last shown first", {kBackgroundWhite, "", {"C000102", "B000101"}},
       "\1\0C000102\0\1B000101", 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MediaRecord record;
    SetFigureRecord(record, "B000102", c.ground);
    // The name takes bytes 1 to 7 and its zero takes byte 8, so the ground starts at offset 9.
    EXPECT_EQ(record.bytes[0], kBackgroundFigure);
    EXPECT_EQ(GetMediaName(record), "B000102");
    // Going by the cases, the ground is a state byte, the background code (empty unless it is a
    // picture) and a zero, then the left figures. Each later figure name follows a zero and a 1
    // byte. Black writes nothing at all, so the zeros after it read back as black.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.bytes + 9), c.after_size),
              std::string(c.after_name, c.after_size));
    EXPECT_TRUE(std::all_of(record.bytes + 9 + c.after_size, std::end(record.bytes), [](uint8_t b) { return b == 0; }));
    const FigureGround back = GetFigureGround(record);
    EXPECT_EQ(back.background_state, c.ground.background_state);
    EXPECT_EQ(back.background, c.ground.background);
    EXPECT_EQ(back.left_figures, c.ground.left_figures);
  }
}

// A ground too long for the record keeps what fits: the background first, then the left figure.
TEST(FigureRecord, KeepsWhatFitsOfItsGroundBackgroundFirst) {
  struct Case {
    const char* what;
    std::string figure;
    FigureGround ground;
    FigureGround kept;
  };
  // With room for the final zero this gives 15 + 1 + 7 + 1 + 7 + 1 = 32 bytes, which fills the
  // record exactly. A nine-byte code needs 34, so the left figure is dropped. With 22 bytes of
  // name, a picture ground needs 35, so only black remains.
  const std::string long_figure = "A000101_smile";  // 15 bytes with its state and zero
  const Case cases[] = {
      {"all of it, to the last byte", long_figure, {kBackgroundPicture, "BGC0001", {"B000101"}},
       {kBackgroundPicture, "BGC0001", {"B000101"}}},
      {"the background without the left figure", long_figure, {kBackgroundPicture, "BGC000001", {"B000101"}},
       {kBackgroundPicture, "BGC000001", {}}},
      {"white without the left figure", std::string(24, 'A'), {kBackgroundWhite, "", {"B000101"}},
       {kBackgroundWhite, "", {}}},
      {"no room for the background", std::string(22, 'A'), {kBackgroundPicture, "BGC000001", {"B000101"}},
       {kBackgroundBlack, "", {}}},
      {"a name that fills the record", std::string(40, 'A'), {kBackgroundWhite, "", {}}, {kBackgroundBlack, "", {}}},
      {"the left figure shown last of two", "A000101", {kBackgroundPicture, "BGC000001", {"C000102", "B000101"}},
       {kBackgroundPicture, "BGC000001", {"C000102"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MediaRecord record;
    // Fills the record with 0xEE, so the decoder has to find every terminator the setter wrote and
    // cannot lean on zeros already there.
    std::fill(std::begin(record.bytes), std::end(record.bytes), uint8_t{0xEE});
    SetFigureRecord(record, c.figure, c.ground);
    // A name longer than 30 bytes is cut to 30, as in a plain media record.
    EXPECT_EQ(GetMediaName(record), c.figure.substr(0, 30));
    const FigureGround back = GetFigureGround(record);
    EXPECT_EQ(back.background_state, c.kept.background_state);
    EXPECT_EQ(back.background, c.kept.background);
    EXPECT_EQ(back.left_figures, c.kept.left_figures);
  }
}

// The left figures shown over one another, the last first: as many as fit, those a later figure of
// the same letter was drawn over going first.
TEST(LeftFigureRecord, KeepsTheFiguresUnderTheLastOneAsFarAsTheyFit) {
  struct Case {
    const char* what;
    FigureList figures;
    const char* bytes;  // the record up to its last byte written
    size_t size;
    FigureList kept;
  };
  const Case cases[] = {
      {"one figure: the one-figure layout", {"A000101"}, "\1A000101", 8, {"A000101"}},
      {"two", {"B000102", "A000102"}, "\1B000102\0\1A000102", 17, {"B000102", "A000102"}},
      {"three, to the 27th byte", {"C000101", "B000101", "A000101"}, "\1C000101\0\1B000101\0\1A000101", 26,
       {"C000101", "B000101", "A000101"}},
      {"four letters: the oldest goes", {"D000101", "C000101", "B000101", "A000101"},
       "\1D000101\0\1C000101\0\1B000101", 26, {"D000101", "C000101", "B000101"}},
      {"one drawn over by its own letter goes first", {"B000103", "A000101", "B000102", "B000101"},
       "\1B000103\0\1A000101\0\1B000102", 26, {"B000103", "A000101", "B000102"}},
      {"a long code is cut as a single name is", {std::string(40, 'A')}, "", 0, {std::string(30, 'A')}},
      {"none", {}, "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MediaRecord record;
    std::fill(std::begin(record.bytes), std::end(record.bytes), uint8_t{0xEE});
    SetLeftFigureRecord(record, c.figures);
    if (c.size > 0) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.bytes), c.size), std::string(c.bytes, c.size));
    }
    // The state byte is kMediaSet whenever a figure is kept, and zero for an empty list.
    EXPECT_EQ(record.bytes[0], c.kept.empty() ? 0 : kMediaSet);
    EXPECT_EQ(GetLeftFigures(record), c.kept);
    // Byte 31 is zero after every setter call, even on the 0xEE fill.
    EXPECT_EQ(record.bytes[31], 0);
  }
}

// Bytes after the name that are not a list closed by zeros, such as an older name's rest, leave the
// name alone; a record that is not set has no figures.
TEST(SaveRecordsMalformed, LeftFigureRecordsKeepTheirName) {
  struct Case {
    const char* what;
    std::string bytes;
    FigureList figures;
  };
  const Case cases[] = {
      {"written before the figures under it were kept", std::string("\1A000101", 8), {"A000101"}},
      {"an older name's rest", std::string("\1B000101\0" "01_smile", 17), {"B000101"}},
      {"a mark without a name", std::string("\1A000101\0\1", 10), {"A000101"}},
      {"a mark with an empty name", std::string("\1A000101\0\1\0\1B000101", 18), {"A000101"}},
      {"a name without its zero", std::string("\1A000101\0\1", 10) + std::string(22, 'B'), {"A000101"}},
      {"bytes after the list", std::string("\1A000101\0\1B000101\0\0x", 20), {"A000101"}},
      {"a name that fills the record", std::string("\1") + std::string(31, 'A'), {std::string(31, 'A')}},
      {"an empty name", std::string("\1\0\1B000101", 10), {}},
      {"not set", std::string("\0A000101\0\1B000101", 17), {}},
      {"another state", std::string("\2A000101", 8), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LE(c.bytes.size(), kMediaRecordSize);
    MediaRecord record;
    std::copy(c.bytes.begin(), c.bytes.end(), record.bytes);
    EXPECT_EQ(GetLeftFigures(record), c.figures);
  }
}

TEST(SaveRecordsMalformed, FigureRecordsWithoutAGroundStandOnBlack) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"written before grounds were kept", std::string("\3A000101", 8)},
      {"another record's state", std::string("\2BGA0000\0\2BGA0000\0", 19)},
      {"a name without its zero", std::string("\3") + std::string(31, 'A')},
      {"the name's zero the last byte", std::string("\3") + std::string(30, 'A')},
      {"a ground state that is a figure", std::string("\3A000101\0\3A000102\0", 19)},
      {"an older name's rest", std::string("\3A000101\0" "1", 10)},
      {"a code with black", std::string("\3A000101\0\0BGA0000\0", 19)},
      {"a picture without its code", std::string("\3A000101\0\2\0\0", 12)},
      {"a background without its zero", std::string("\3A000101\0\2", 10) + std::string(22, 'B')},
      {"a left figure without its zero", std::string("\3A000101\0\2BGA0000\0", 18) + std::string(14, 'C')},
      {"bytes after the ground", std::string("\3A000101\0\2BGA0000\0\0\0x", 21)},
      {"a mark after no left figure", std::string("\3A000101\0\1\0\0\1B000101", 19)},
      {"a mark without a name", std::string("\3A000101\0\1\0B000101\0\1", 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LE(c.bytes.size(), kMediaRecordSize);
    MediaRecord record;
    std::copy(c.bytes.begin(), c.bytes.end(), record.bytes);
    const FigureGround ground = GetFigureGround(record);
    EXPECT_EQ(ground.background_state, kBackgroundBlack);
    EXPECT_EQ(ground.background, "");
    EXPECT_TRUE(ground.left_figures.empty());
  }
}

TEST(SaveRecordsMalformed, NameListsEndAtTheirBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::u16string> names;
  };
  const Case cases[] = {
      {"no bytes", "", {}},
      {"no final zero", std::string("A\0B\0", 4), {u"A", u"B"}},
      {"cut name", std::string("A\0BC", 4), {u"A"}},
      {"one unterminated name", "ABC", {}},
      {"empty name ends the list", std::string("A\0\0B\0\0", 6), {u"A"}},
      {"long name", std::string(5000, 'n') + std::string(2, '\0'), {std::u16string(5000, u'n')}},
      {"invalid double-byte", std::string("\x81\x7F\xFF\0\0", 5), {u"・\x7F・"}},
      {"lead byte at the end", std::string("\x82", 1), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = B(c.bytes);  // exactly sized, so the sanitizer sees any read past it
    EXPECT_EQ(DecodeNameList(bytes.data(), bytes.size()), c.names);
  }
  // A null pointer with size zero yields an empty list.
  EXPECT_TRUE(DecodeNameList(nullptr, 0).empty());
}

TEST(SaveRecordsMalformed, VariableDataEndsAtItsBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"no bytes", "", {}},
      {"no final zero", std::string("X\0\1\0\0\0", 6), {"X=1"}},
      {"value cut short", std::string("X\0\1\0\0\0Y\0\2\0\0", 11), {"X=1"}},
      {"name without terminator", std::string("X\0\1\0\0\0YYYY", 10), {"X=1"}},
      {"name only", std::string("X\0", 2), {}},
      {"long name", std::string(70000, 'V') + std::string("\0\5\0\0\0\0", 6), {std::string(70000, 'V') + "=5"}},
      {"bytes after the end ignored", std::string("\0X\0\1\0\0\0", 7), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = B(c.bytes);
    TextScript::VariableTable table;
    DecodeVariables(bytes.data(), bytes.size(), table);
    EXPECT_EQ(Entries(table), c.entries);
  }
}

TEST(SaveRecordsMalformed, CommonRecordOfAnySizeDecodesInsideTheRecord) {
  CommonRecord full;
  full.last_slot = 4;
  full.first_name[0] = u'N';
  MarkPageRead(full, 100);
  Bytes stored = EncodeCommonRecord(full);

  // Short or none: laid over the record's current values (say the names from the configuration),
  // which keep what the stored bytes lack.
  CommonRecord current;
  current.second_name[0] = u'花';
  MarkPageRead(current, 7);
  // Six bytes cover the last slot and the first unit of first_name. The rest of the record keeps
  // its current values: the second name, page 7, and no page 100.
  Bytes short_bytes(stored.begin(), stored.begin() + 6);
  CommonRecord from_short = current;
  DecodeCommonRecord(short_bytes.data(), short_bytes.size(), from_short);
  EXPECT_EQ(from_short.last_slot, 4u);
  EXPECT_EQ(std::u16string(from_short.first_name), u"N");
  EXPECT_EQ(std::u16string(from_short.second_name), u"花");
  EXPECT_FALSE(IsPageRead(from_short, 100));
  EXPECT_TRUE(IsPageRead(from_short, 7));
  CommonRecord from_null = current;
  // Null with size zero leaves the record exactly as it was.
  DecodeCommonRecord(nullptr, 0, from_null);
  EXPECT_EQ(EncodeCommonRecord(from_null), EncodeCommonRecord(current));

  // Long: cut to the record.
  Bytes long_bytes = stored;
  // Bytes past the record size are ignored, so the 0xFF padding never reaches the record.
  long_bytes.resize(10000, 0xFF);
  CommonRecord from_long = current;
  DecodeCommonRecord(long_bytes.data(), long_bytes.size(), from_long);
  EXPECT_EQ(EncodeCommonRecord(from_long), stored);

  // Names without a terminator end at the field's last unit.
  Bytes unterminated = stored;
  // Fills both name fields with nonzero units. The decoder ends each name at its last unit, so
  // each name keeps one unit fewer than its field.
  std::fill(unterminated.begin() + 4, unterminated.begin() + 260, 'z');
  CommonRecord names;
  DecodeCommonRecord(unterminated.data(), unterminated.size(), names);
  EXPECT_EQ(std::u16string(names.first_name).size(), kPlayerNameUnits - 1);
  EXPECT_EQ(std::u16string(names.second_name).size(), kPlayerNameUnits - 1);
}

TEST(SaveRecordsMalformed, HeaderOfAnotherSizeIsRefusedAndFieldsStayInside) {
  auto record = std::make_unique<SaveData2>();
  record->page = 77;
  // Empty, too short, and one byte off either way are all refused, and the record is left
  // untouched, so page stays 77.
  for (size_t size : {size_t{0}, size_t{56}, kSaveData2Size - 1, kSaveData2Size + 1}) {
    Bytes bytes(size, 0x41);
    EXPECT_FALSE(DecodeSaveData2(bytes.data(), bytes.size(), *record)) << size;
    EXPECT_EQ(record->page, 77);
  }
  EXPECT_FALSE(DecodeSaveData2(nullptr, kSaveData2Size, *record));

  Bytes filled(kSaveData2Size, 0x41);  // no terminator anywhere
  ASSERT_TRUE(DecodeSaveData2(filled.data(), filled.size(), *record));
  // Even with no terminator in the bytes, the comment stops at its 35th byte and a media name at
  // its 31st, the last byte of its record.
  EXPECT_EQ(GetSaveComment(*record), std::string(35, 'A'));
  EXPECT_EQ(GetMediaName(record->media[kMediaEffect2]), std::string(31, 'A'));
}

}  // namespace
