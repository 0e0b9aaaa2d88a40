/*
 * Helpers for building archive bytes and reading them back in tests. File and Folder make nodes
 * for the saf writer. Bytes and Pattern fill those nodes, and BuildArchive turns the tree into
 * archive bytes, reporting the writer's error as a test failure when the result is empty.
 * AssertionCounter puts a counting assert handler in place for its lifetime. ReadMember copies a
 * whole member into a vector and frees the buffer that ReadArchiveMember allocated.
 */
#include "archive_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "platform/system/text_codec.h"

namespace ArchiveTest {

Saf::Node File(std::u16string name, std::vector<uint8_t> data) {
  Saf::Node node;
  node.name = std::move(name);
  node.data = std::move(data);
  return node;
}

Saf::Node Folder(std::u16string name, std::vector<Saf::Node> children) {
  Saf::Node node;
  node.name = std::move(name);
  node.folder = true;
  node.children = std::move(children);
  return node;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The same seed always gives the same bytes. About one byte in eight is random; the others are a
// letter that changes every 7 bytes, so bytes 0 to 6 are 'a' and bytes 7 to 13 are 'b'.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
  std::vector<uint8_t> data(size);
  std::mt19937 random(seed);
  for (size_t i = 0; i < size; ++i) {
    // Runs of text-like bytes with occasional noise.
    data[i] = (random() % 8 == 0) ? static_cast<uint8_t>(random()) : static_cast<uint8_t>('a' + (i / 7) % 26);
  }
  return data;
}

std::vector<uint8_t> BuildArchive(const Saf::Node& root, const Saf::WriteOptions& options) {
  std::string error;
  std::vector<uint8_t> archive = Saf::BuildArchive(root, options, &error);
  EXPECT_FALSE(archive.empty()) << error;
  return archive;
}

namespace {
// The handler is a captureless lambda, so the count has to live in a global. Every counter shares
// it, and each constructor resets it to 0.
int g_assertions = 0;
}  // namespace

AssertionCounter::AssertionCounter()
    : m_previous(SetAssertHandler([](const char*, const char*, int) { ++g_assertions; })) {
  g_assertions = 0;
}

AssertionCounter::~AssertionCounter() { SetAssertHandler(m_previous); }

int AssertionCounter::Count() const { return g_assertions; }

// Setting `ok` tells a missing member (false) apart from a member that is present but empty (true,
// with an empty vector).
std::vector<uint8_t> ReadMember(IArchive* archive, const char16_t* path, bool* ok) {
  uint64_t size = 0;
  void* data = ReadArchiveMember(archive, path, nullptr, &size);
  *ok = data != nullptr;
  std::vector<uint8_t> bytes;
  if (data) bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  std::free(data);
  return bytes;
}

}  // namespace ArchiveTest
