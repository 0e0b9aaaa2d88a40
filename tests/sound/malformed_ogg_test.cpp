// Damaged Ogg streams, made by editing good ones: each opens with its stated length or is refused
// cleanly, and decodes without reading past anything (the test build runs under the sanitizers). Page
// edits recompute the page checksum, so that the damage reaches the decoder.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <functional>

#include "memory_reader.h"
#include "sound_test_util.h"

using namespace SoundTest;

namespace {

// Where the pages of a stream lie.
struct PageSpan {
  size_t start, header, body;
};

std::vector<PageSpan> Pages(const std::vector<uint8_t>& ogg) {
  std::vector<PageSpan> pages;
  for (size_t at = 0; at + 27 <= ogg.size();) {
    const size_t segments = ogg[at + 26];
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += ogg[at + 27 + i];
    pages.push_back({at, 27 + segments, body});
    at += 27 + segments + body;
  }
  return pages;
}

// Applies an edit to page `index` (negative: from the end) and sets its checksum again.
void EditPage(std::vector<uint8_t>& ogg, int index, const std::function<void(uint8_t* header, uint8_t* body)>& edit) {
  std::vector<PageSpan> pages = Pages(ogg);
  const PageSpan& span = pages[index < 0 ? pages.size() + index : static_cast<size_t>(index)];
  uint8_t* header = &ogg[span.start];
  edit(header, header + span.header);
  ogg_page page{header, static_cast<long>(span.header), header + span.header, static_cast<long>(span.body)};
  ogg_page_checksum_set(&page);
}

void SetGranule(uint8_t* header, int64_t granule) {
  for (int i = 0; i < 8; ++i) header[6 + i] = static_cast<uint8_t>(static_cast<uint64_t>(granule) >> (8 * i));
}

const std::vector<uint8_t>& GoodStream() {
  static const std::vector<uint8_t> ogg = EncodeOgg(1, 8000, 4000);
  return ogg;
}

// Opens and, when it opens, decodes the whole stream plus one looping read across its end. The
// stream's length in bytes, or -1 when it is refused.
int64_t OpensAndDecodes(std::vector<uint8_t> bytes) {
  IStreamControl* control = OpenOggFromMemory(std::move(bytes));
  if (!control) return -1;
  const uint32_t length = control->GetLength();
  EXPECT_LE(length, 1u << 24);
  SoundChannel channel;
  channel.format = *control->GetFormat();
  control->SetupChannel(&channel);
  channel.flags |= kChannelLoop;
  std::vector<uint8_t> buffer(4096);
  for (uint32_t done = 0; done <= channel.total; done += 4096) control->Read(&channel, buffer.data(), 4096);
  control->Release();
  return length;
}

TEST(MalformedOgg, DamagedStreamsOpenOrAreRefusedCleanly) {
  const std::vector<uint8_t>& good = GoodStream();
  const int64_t good_length = OpensAndDecodes(good);
  ASSERT_GT(good_length, 0);
  const size_t second_page = Pages(good)[1].start;
  constexpr int64_t kRefused = -1;
  const struct {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> edit;
    int64_t length;  // of the opened stream in bytes
  } cases[] = {
      {"empty", [](auto& o) { o.clear(); }, kRefused},
      {"capture pattern only", [](auto& o) { o.resize(4); }, kRefused},
      {"cut inside the first page", [](auto& o) { o.resize(40); }, kRefused},
      {"cut after the first page", [&](auto& o) { o.resize(second_page); }, kRefused},
      {"cut in the middle", [](auto& o) { o.resize(o.size() / 2); }, kRefused},
      {"cut one byte short", [](auto& o) { o.pop_back(); }, 0},
      {"identification header bytes flipped", [](auto& o) { o[30] ^= 0xFF, o[35] ^= 0x55; }, kRefused},
      {"setup header zeroed", [&](auto& o) { std::fill(o.begin() + second_page, o.begin() + second_page + 200, 0); },
       kRefused},
      {"audio bytes flipped", [](auto& o) {
         for (size_t i = o.size() / 2; i < o.size(); i += 37) o[i] ^= 0x5A;
       }, kRefused},
      {"garbage before the stream", [](auto& o) { o.insert(o.begin(), 5000, 0xA5); }, good_length},
      {"stream twice", [](auto& o) { o.insert(o.end(), o.begin(), o.end()); }, good_length},
      {"no channels", [](auto& o) { EditPage(o, 0, [](uint8_t*, uint8_t* body) { body[11] = 0; }); }, kRefused},
      {"rate 0", [](auto& o) {
         EditPage(o, 0, [](uint8_t*, uint8_t* body) { std::fill(body + 12, body + 16, 0); });
       }, kRefused},
      {"255 channels", [](auto& o) { EditPage(o, 0, [](uint8_t*, uint8_t* body) { body[11] = 255; }); },
       255 * good_length},
      {"last granule negative", [](auto& o) { EditPage(o, -1, [](uint8_t* h, uint8_t*) { SetGranule(h, -5); }); }, 0},
      {"last granule 2^40", [](auto& o) {
         EditPage(o, -1, [](uint8_t* h, uint8_t*) { SetGranule(h, int64_t{1} << 40); });
       }, 8192},
      {"last granule before the first",
       [](auto& o) { EditPage(o, -1, [](uint8_t* h, uint8_t*) { SetGranule(h, 1); }); }, 2},  // one frame
      {"last page body damaged", [](auto& o) {
         EditPage(o, -1, [](uint8_t*, uint8_t* body) { body[0] ^= 0xFF, body[1] ^= 0xFF; });
       }, 7680},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> damaged = good;
    c.edit(damaged);
    EXPECT_EQ(OpensAndDecodes(std::move(damaged)), c.length);
  }
}

TEST(MalformedOgg, ReaderThatRefusesSeeksIsNotTakenForSeekable) {
  // A reader whose every seek fails: vorbisfile must not be told that the seek happened.
  class NoSeekReader : public MemoryReader {
   public:
    using MemoryReader::MemoryReader;
    int64_t Seek(int64_t, int) override { return -1; }
  };
  IStreamControl* control = CreateOggStreamControl(new NoSeekReader(GoodStream()));
  // An unseekable stream has no length to stream by, so it is refused.
  EXPECT_EQ(control->Open(u"x"), 0);
  control->Release();
}

}  // namespace
