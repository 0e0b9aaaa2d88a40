/*
 * Builds a scratch folder holding a copy of the demo data and the program binary, runs the program
 * there as a child process with a controlled environment, and reads back what it left. The
 * constructor lays out bin, runtime and data. Run and RunAndSignal both go through Spawn, which
 * merges the environment, writes the event script, sends standard error to a file and waits for
 * the child. Free helpers read output files, snapshot a folder tree, decode 800 x 600 pictures
 * into 0x00RRGGBB pixels, count differing pixels and ask SQLite for an integrity check.
 */
#include "program/program_run.h"

#include <fcntl.h>
#include <png.h>
#include <jpeglib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "lib/sqlite/sqlite.h"

// The test's own environment, which Spawn copies as the base of the child's.
extern char** environ;

namespace ProgramTest {

ProgramFolder::ProgramFolder() {
  std::filesystem::create_directories(Root() / "bin");
  std::filesystem::create_directories(Runtime());
  std::filesystem::copy(TOVI_DEMO_DATA_DIR, Data(), std::filesystem::copy_options::recursive);
  // A hard link: the program finds its folder through its own path, which a symbolic link would not
  // change. A copy where the two folders cannot share a link.
  std::error_code error;
  std::filesystem::create_hard_link(TOVI_PROGRAM, Root() / "bin" / "tovi", error);
  // If copying fails as well, this overload throws, so a folder never exists without its program.
  if (error) std::filesystem::copy_file(TOVI_PROGRAM, Root() / "bin" / "tovi");
}

RunResult ProgramFolder::Run(const std::string& events, const std::vector<std::string>& arguments,
                             const std::map<std::string, std::string>& environment) const {
  // A signal of 0 means no signal is sent.
  return Spawn(events, arguments, environment, 0, 0);
}

RunResult ProgramFolder::RunAndSignal(const std::string& events, int signal, int signal_after_ms) const {
  return Spawn(events, {}, {}, signal, signal_after_ms);
}

RunResult ProgramFolder::Spawn(const std::string& events, const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& environment, int signal,
                               int signal_after_ms) const {
  // Held in a map so that later settings replace inherited ones and names stay unique.
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  // An inherited TOVI_FRAME_EVERY is dropped; a caller can still set it through `environment`
  // below.
  variables.erase("TOVI_FRAME_EVERY");
  variables["TOVI_PLATFORM"] = "headless";
  variables["TOVI_OUTPUT"] = Output().string();
  variables["XDG_DATA_HOME"] = (Root() / "xdg").string();
  variables["XDG_RUNTIME_DIR"] = Runtime().string();
  // Erased first so that an empty script really means none, not one inherited from the test's
  // shell.
  variables.erase("TOVI_EVENTS");
  if (!events.empty()) {
    const std::filesystem::path script = Root() / "events.txt";
    // The temporary stream is flushed and closed at the end of this statement, before the child
    // starts.
    std::ofstream(script, std::ios::binary | std::ios::trunc) << events;
    variables["TOVI_EVENTS"] = script.string();
  }
  // Applied last, so the caller can override anything above, TOVI_PLATFORM and TOVI_OUTPUT
  // included; kUnset removes the variable.
  for (const auto& [name, value] : environment) {
    if (value == kUnset) {
      variables.erase(name);
    } else {
      variables[name] = value;
    }
  }

  std::vector<std::string> texts;
  for (const auto& [name, value] : variables) texts.push_back(name + "=" + value);
  std::vector<char*> envp;
  // The pointers point into `texts`, which must neither change size nor go out of scope before the
  // spawn.
  for (std::string& text : texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::string program = (Root() / "bin" / "tovi").string();
  std::vector<std::string> argument_texts{program};
  argument_texts.insert(argument_texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : argument_texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  const std::string error_path = (Root() / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child opens descriptor 2 itself and truncates the file, so standard_error holds only this
  // run's text.
  posix_spawn_file_actions_addopen(&actions, 2, error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  RunResult result;
  pid_t child = 0;
  // If the spawn fails, exit_code stays at -1.
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    if (signal != 0) {
      // The delay counts from the spawn in real time, not in the program's virtual time.
      usleep(static_cast<useconds_t>(signal_after_ms) * 1000);
      kill(child, signal);
    }
    int status = 0;
    // Retried when a signal interrupts the wait, so the status is always that of the ended child.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A death by signal is reported as 128 plus its number, as shells do: SIGTERM (15) gives 143.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.standard_error = ReadFileBytes(error_path);
  return result;
}

std::string ProgramFolder::ReadOutput(const std::string& name) const { return ReadFileBytes(Output() / name); }

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Keys are paths relative to `folder`, such as "script/data/config.xml", so snapshots of two
    // folders compare equal.
    if (entry.is_regular_file()) files[entry.path().lexically_relative(folder).string()] = ReadFileBytes(entry.path());
  }
  return files;
}

std::vector<uint32_t> ReadPicture(const std::filesystem::path& path) {
  constexpr int kWidth = 800;
  constexpr int kHeight = 600;
  std::vector<uint32_t> pixels;
  if (path.extension() == ".bmp") {
    const std::string bytes = ReadFileBytes(path);
    // A 54-byte header and no row padding are assumed (800 * 3 = 2400 is a multiple of 4):
    // 1,440,054 bytes at least.
    if (bytes.size() < 54 + size_t{kWidth} * kHeight * 3) return pixels;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + 54;
    pixels.resize(size_t{kWidth} * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      const uint8_t* row = data + size_t(kHeight - 1 - y) * kWidth * 3;  // rows from the bottom
      // Stored as blue, green, red, so the bytes are swapped into 0x00RRGGBB.
      for (int x = 0; x < kWidth; ++x)
        pixels[size_t(y) * kWidth + x] = (uint32_t{row[x * 3 + 2]} << 16) | (uint32_t{row[x * 3 + 1]} << 8) | row[x * 3];
    }
    return pixels;
  }
  if (path.extension() == ".jpg") {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return pixels;
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);  // a damaged file ends the test program: our own data
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // Larger pictures are accepted and cropped to the top-left 800 x 600; anything smaller, or not
    // three components, gives an empty result.
    if (info.output_width >= kWidth && info.output_height >= kHeight && info.output_components == 3) {
      pixels.resize(size_t{kWidth} * kHeight);
      std::vector<uint8_t> row(size_t{info.output_width} * 3);
      while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        // Each row past 600 is still read, so the decoder moves on to the end of the picture.
        if (y >= kHeight) continue;
        for (int x = 0; x < kWidth; ++x)
          pixels[size_t(y) * kWidth + x] = (uint32_t{row[x * 3]} << 16) | (uint32_t{row[x * 3 + 1]} << 8) | row[x * 3 + 2];
      }
    }
    // Aborting allows destroying the decoder even when no scanlines, or only some, were read.
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return pixels;
  }
  // Any other extension is read as a PNG.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  // Set before PNG_IMAGE_SIZE so the buffer holds 3 bytes per pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) || image.width < kWidth ||
      image.height < kHeight) {
    return pixels;
  }
  pixels.resize(size_t{kWidth} * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The stride is the file's own width, so a wider picture keeps only its left 800 columns.
      const uint8_t* p = &rgb[(size_t(y) * image.width + x) * 3];
      pixels[size_t(y) * kWidth + x] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
  }
  return pixels;
}

int DifferentPixels(const std::vector<uint32_t>& shot, const std::vector<uint32_t>& picture, int left, int top,
                    int right, int bottom, int tolerance) {
  if (shot.size() != picture.size() || shot.empty()) return -1;
  auto part = [](uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); };
  int different = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      // The width is fixed at 800; the rectangle must lie inside 800 x 600.
      const uint32_t a = shot[size_t(y) * 800 + x];
      const uint32_t b = picture[size_t(y) * 800 + x];
      for (int shift : {0, 8, 16}) {
        // A pixel counts once however many parts differ; with tolerance 1, 200 against 202 differs
        // and 200 against 201 does not.
        if (std::abs(part(a, shift) - part(b, shift)) > tolerance) {
          ++different;
          break;
        }
      }
    }
  }
  return different;
}

std::string IntegrityCheck(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  std::string answer = "not opened";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  // Called even when opening failed, since SQLite may return a handle on failure and closing a
  // null handle does nothing.
  sqlite3_close(db);
  return answer;
}

}  // namespace ProgramTest
