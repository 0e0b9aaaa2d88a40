// picconv: converts PNG pictures for the demo game's data and the tests.
//   picconv jpeg IN.png OUT.jpg [--quality N]      baseline JPEG (default quality 90)
//   picconv tiff IN.png OUT.tif [--alpha]           uncompressed RGB, or RGBA
//   picconv bmp IN.png OUT.bmp [--32]               24-bit, or 32-bit with alpha
//   picconv hbm IN.png OUT.hbm [--zlib] [--bottom-up]
//   picconv scale IN.png OUT.png WIDTH HEIGHT
//   picconv dither IN.png OUT.png                  5 bits a channel, ordered dither (before JPEG)
//   picconv thumbs OUT.png --size WxH --lit-x X --step S --locked LOCKED.png IN.png...
//       one row per input picture, scaled: the normal look at x = 0, the lit look (brighter, framed)
//       at x = X, row n at y = n x S; after the last row the locked look.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture_io.h"

namespace {

using PicConv::Picture;

int Usage() {
  std::fputs(
      "usage: picconv jpeg IN.png OUT.jpg [--quality N]\n"
      "       picconv tiff IN.png OUT.tif [--alpha]\n"
      "       picconv bmp IN.png OUT.bmp [--32]\n"
      "       picconv hbm IN.png OUT.hbm [--zlib] [--bottom-up]\n"
      "       picconv scale IN.png OUT.png WIDTH HEIGHT\n"
      "       picconv dither IN.png OUT.png\n"
      "       picconv thumbs OUT.png --size WxH --lit-x X --step S --locked LOCKED.png IN.png...\n",
      stderr);
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "picconv: %s\n", message.c_str());
  return 1;
}

bool ParsePositive(const std::string& text, int* value) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || v <= 0 || v > 16384) return false;
  *value = static_cast<int>(v);
  return true;
}

// The lit look of a thumbnail: a little brighter, with a light frame.
Picture LitLook(const Picture& normal) {
  Picture lit = normal;
  for (int y = 0; y < lit.height; ++y) {
    for (int x = 0; x < lit.width; ++x) {
      uint8_t* p = lit.At(x, y);
      const bool frame = x < 3 || y < 3 || x >= lit.width - 3 || y >= lit.height - 3;
      for (int c = 0; c < 3; ++c) {
        p[c] = frame ? static_cast<uint8_t>(c == 2 ? 200 : 255) : static_cast<uint8_t>(std::min(255, p[c] * 5 / 4 + 12));
      }
      if (frame) p[3] = 255;
    }
  }
  return lit;
}

int Thumbs(const std::vector<std::string>& args) {
  std::string out, locked;
  int width = 0, height = 0, lit_x = 0, step = 0;
  std::vector<std::string> inputs;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--size" && has_value) {
      const std::string size = args[++i];
      const size_t x = size.find('x');
      if (x == std::string::npos || !ParsePositive(size.substr(0, x), &width) ||
          !ParsePositive(size.substr(x + 1), &height)) {
        return Usage();
      }
    } else if (arg == "--lit-x" && has_value) {
      if (!ParsePositive(args[++i], &lit_x)) return Usage();
    } else if (arg == "--step" && has_value) {
      if (!ParsePositive(args[++i], &step)) return Usage();
    } else if (arg == "--locked" && has_value) {
      locked = args[++i];
    } else if (out.empty()) {
      out = arg;
    } else {
      inputs.push_back(arg);
    }
  }
  if (out.empty() || locked.empty() || width == 0 || lit_x < width || step < height) return Usage();
  const int rows = static_cast<int>(inputs.size()) + 1;
  Picture strip(lit_x + width, (rows - 1) * step + height);
  std::string error;
  for (size_t n = 0; n < inputs.size(); ++n) {
    Picture source;
    if (!PicConv::ReadPng(inputs[n], &source, &error)) return Fail(error);
    Picture normal = PicConv::Scale(source, width, height);
    PicConv::Paste(&strip, normal, 0, static_cast<int>(n) * step);
    PicConv::Paste(&strip, LitLook(normal), lit_x, static_cast<int>(n) * step);
  }
  Picture lock;
  if (!PicConv::ReadPng(locked, &lock, &error)) return Fail(error);
  PicConv::Paste(&strip, PicConv::Scale(lock, width, height), 0, (rows - 1) * step);
  return PicConv::WritePng(out, strip, &error) ? 0 : Fail(error);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "thumbs") return Thumbs(args);
  if (args.size() < 2) return Usage();
  Picture picture;
  std::string error;
  if (!PicConv::ReadPng(args[0], &picture, &error)) return Fail(error);
  const std::string& out = args[1];
  std::vector<std::string> flags(args.begin() + 2, args.end());
  auto has = [&](const char* flag) { return std::find(flags.begin(), flags.end(), flag) != flags.end(); };
  bool ok = false;
  if (command == "jpeg") {
    int quality = 90;
    if (flags.size() == 2 && flags[0] == "--quality") {
      if (!ParsePositive(flags[1], &quality)) return Usage();
    } else if (!flags.empty()) {
      return Usage();
    }
    ok = PicConv::WriteJpeg(out, picture, quality, &error);
  } else if (command == "tiff") {
    ok = PicConv::WriteTiff(out, picture, has("--alpha"), &error);
  } else if (command == "bmp") {
    ok = PicConv::WriteBmp(out, picture, has("--32") ? 32 : 24, &error);
  } else if (command == "hbm") {
    ok = PicConv::WriteHbm(out, picture, has("--zlib"), has("--bottom-up"), &error);
  } else if (command == "scale" && flags.size() == 2) {
    int width = 0, height = 0;
    if (!ParsePositive(flags[0], &width) || !ParsePositive(flags[1], &height)) return Usage();
    ok = PicConv::WritePng(out, PicConv::Scale(picture, width, height), &error);
  } else if (command == "dither" && flags.empty()) {
    ok = PicConv::WritePng(out, PicConv::Dither555(picture), &error);
  } else {
    return Usage();
  }
  return ok ? 0 : Fail(error);
}
