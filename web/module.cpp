// The WebAssembly module's entry points: the dialog's band table, its picture
// and the link syntax, over the same core as the desktop program. They follow
// the page's user: each action is one call that makes the change and says
// whether anything changed, so the page redraws only then, and takes the
// link and the command it shows from one call, built here once.
//
// Load with new WebAssembly.Instance(new WebAssembly.Module(bytes), {}) (the
// module imports nothing), call _initialize() once, then bandas_open_link
// before anything else: it sets the table. Any call that allocates (a
// render, the fitted rows, the text buffer, the link and command) may grow
// memory: take a fresh view of memory.buffer after it. Memory starts large
// enough for the fitted rows of any screen, so a page's first picture does
// not grow it; it is capped at 64 MiB. The file's buffers, made at the first
// "Crear", take about 6.5 MB, kept from one render to the next. The page
// shows the picture only through the fitted rows: every picture row is one
// colour, so its 900 rows at height 900 are the picture.
//
// The user's actions:
//   int bandas_open_link(unsigned length)
//                                       the dialog's defaults, then the text
//                                       buffer's first length bytes (0: no
//                                       link) read as a link's bands (commas
//                                       and/or blanks between them): 0 sets the
//                                       count and slots 1..n; otherwise the
//                                       defaults stay and the code says why: 1
//                                       not a band, 2 bad width, 3 bad colour,
//                                       4 not 2 to 7 bands, 5 a band with the
//                                       next one joined on, no comma between
//   int bandas_error_band()             the band (from 1) the last refusal
//                                       names; 0 for code 4
//   int bandas_set_count(int count)     1 when the count changed, else 0
//   int bandas_choose(int slot, int width, unsigned rgb)
//                                       slot 1..7; rgb 0xRRGGBB as a colour
//                                       input gives it: 1 when the band
//                                       changed, 0 when it had them or for
//                                       another slot
//   int bandas_set_colour_text(int slot, unsigned length)
//                                       the text buffer's first length bytes
//                                       as a code field gives them, read as the
//                                       command line reads a band's colour
//                                       (blanks around it ignored), made the
//                                       slot's colour: 1 when it changed, 0
//                                       when the band had it, -1 when they are
//                                       not a colour or the slot not 1..7
//   int bandas_render()                 draws the table as "Crear" does and
//                                       makes the BMP file; 1, or 0 when the
//                                       memory cannot be had
//   const unsigned char* bandas_bmp_bytes()   unsigned bandas_bmp_size()
//                                       the BMP file of the last render
// What the page shows:
//   const char* bandas_write_link_and_command()
//                                       the link's bands ("10:C82850,12:2060A0"),
//                                       a newline, the command that makes the
//                                       same file ("bandas-cli 10:C82850
//                                       12:2060A0") and a NUL, in the text
//                                       buffer; null when memory cannot be had
//   const unsigned char* bandas_fit_rows(int height)
//                                       the picture's 900 rows fitted into
//                                       `height` rows: RGBA, one pixel per row,
//                                       each the area average of the picture
//                                       rows it covers (every picture row is
//                                       one colour); null for a height outside
//                                       1..16384 or when memory cannot be had
//   int bandas_get_count()   int bandas_get_width(int slot)
//   unsigned bandas_get_rgb(int slot)   the table, for the controls; 0 for a
//                                       slot outside 1..7
//   char* bandas_text_buffer(unsigned size)
//                                       room for at least size bytes of UTF-8;
//                                       null when the memory cannot be had
#include "web/module.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/band_syntax.h"
#include "core/band_table.h"
#include "core/bmp_writer.h"
#include "core/canvas.h"
#include "core/heap.h"
#include "core/stripe_renderer.h"

namespace {

constexpr int kRowBytesPerPixel = 4;
// The page's link joins bands with commas; its command gives each band as
// a word of its own, for the command-line program.
constexpr char kLinkSeparator = ',';
constexpr char kCommandSeparator = ' ';
constexpr char kCommandName[] = "bandas-cli";
constexpr char kTextsSeparator = '\n';

enum ReadResult : int {
  kRead = 0,
  kNotABand = 1,
  kBadWidth = 2,
  kBadColour = 3,
  kBadCount = 4,
  kJoinedBands = 5,
};

// Kept from one render to the next, so that a page redrawing on every change
// does not ask for fresh memory each time.
CanvasPtr g_canvas;
HeapArray<std::uint8_t> g_bmp;
std::size_t g_bmpSize;

// The picture one pixel wide: the same renderer's rows, for the fitted view,
// without drawing 1200 pixels a row.
CanvasPtr g_column;
HeapArray<std::uint8_t> g_fit;
int g_fitRoom;

HeapArray<char> g_text;
std::size_t g_textRoom;

int g_errorBand;

// The encoder's bytes into one block of module memory.
class BufferSink : public ByteSink {
 public:
  BufferSink(std::uint8_t* out, std::size_t room) : out_(out), room_(room) {}
  bool Write(const void* data, std::size_t size) override {
    if (size > room_ - used_) return false;
    std::memcpy(out_ + used_, data, size);
    used_ += size;
    return true;
  }
  std::size_t used() const { return used_; }

 private:
  std::uint8_t* out_;
  std::size_t room_;
  std::size_t used_ = 0;
};

bool IsSlot(int slot) { return slot >= 1 && slot <= kBandSlots; }

std::int16_t Narrow(int value) {
  if (value < INT16_MIN) return INT16_MIN;
  if (value > INT16_MAX) return INT16_MAX;
  return static_cast<std::int16_t>(value);
}

bool HavePictureMemory() {
  if (!g_canvas) g_canvas = CreateCanvas(kPictureWidth, kPictureHeight);
  if (!g_canvas) return false;
  if (!g_bmp) g_bmp = ZeroedArray<std::uint8_t>(BmpFileSize(*g_canvas));
  return static_cast<bool>(g_bmp);
}

// The text buffer grown to hold at least `size` bytes; false when it cannot
// be, leaving the buffer as it was.
bool HaveTextRoom(std::size_t size) {
  if (g_text && size <= g_textRoom) return true;
  const std::size_t room = size > 0 ? size : 1;
  char* const block = static_cast<char*>(std::malloc(room));
  if (!block) return false;
  g_text.reset(block);
  g_textRoom = room;
  return true;
}

constexpr int kMaxFitHeight = 16384;

bool HaveFitMemory(int height) {
  if (!g_column) g_column = CreateCanvas(1, kPictureHeight);
  if (!g_column) return false;
  if (g_fit && height <= g_fitRoom) return true;
  g_fit = ZeroedArray<std::uint8_t>(static_cast<std::size_t>(height) * kRowBytesPerPixel);
  g_fitRoom = g_fit ? height : 0;
  return static_cast<bool>(g_fit);
}

// Picture row r spans [r * height, (r + 1) * height) and fitted row y spans
// [y * 900, (y + 1) * 900) on one scale, so every overlap is a whole number
// and each fitted row's weights add up to exactly 900.
void FitRows(const Canvas& column, int height, std::uint8_t* out) {
  const long long pictureRows = column.height;
  long long r = 0;
  for (long long y = 0; y < height; ++y, out += kRowBytesPerPixel) {
    const long long top = y * pictureRows;
    const long long bottom = top + pictureRows;
    std::uint32_t sum[3] = {0, 0, 0};
    while ((r + 1) * height <= top) ++r;
    for (long long row = r; row < pictureRows && row * height < bottom; ++row) {
      const long long from = row * height > top ? row * height : top;
      const long long to = (row + 1) * height < bottom ? (row + 1) * height : bottom;
      const std::uint8_t* bgr =
          column.pixels.get() + static_cast<std::size_t>(column.height - 1 - row) * column.stride;
      for (int c = 0; c < 3; ++c) sum[c] += static_cast<std::uint32_t>(bgr[2 - c] * (to - from));
    }
    for (int c = 0; c < 3; ++c) {
      out[c] = static_cast<std::uint8_t>((sum[c] + pictureRows / 2) / pictureRows);
    }
    out[3] = 0xFF;
  }
}

// The table drawn into the picture's canvas, which nothing has encoded yet.
bool DrawPicture() {
  g_bmpSize = 0;
  if (!HavePictureMemory()) return false;
  ClearCanvas(g_canvas.get());
  RenderStripes(g_canvas.get(), GetBandTable(), GetBandCount());
  return true;
}

// A length past the buffer reads as no text at all.
std::string_view TextOf(unsigned length) {
  return g_text && length <= g_textRoom ? std::string_view(g_text.get(), length) : std::string_view();
}

int CodeOf(BandTextError error) {
  switch (error) {
    case BandTextError::kNotABand: return kNotABand;
    case BandTextError::kBadWidth: return kBadWidth;
    case BandTextError::kJoinedBands: return kJoinedBands;
    case BandTextError::kBadColour: break;
  }
  return kBadColour;
}

}  // namespace

#ifdef __wasm__
// The C++ library is built without exceptions: its operator new hands out
// null when the heap is spent, and the containers would write through it.
// Stopping the module is the only safe answer.
void* operator new(std::size_t size) {
  if (void* block = std::malloc(size > 0 ? size : 1)) return block;
  __builtin_trap();
}
void operator delete(void* block) noexcept { std::free(block); }
#endif

int bandas_open_link(unsigned length) {
  ResetBandTable();
  g_errorBand = 0;
  if (length == 0) return kRead;
  const auto read = ReadBandList(TextOf(length));
  if (const auto* error = std::get_if<BandListError>(&read)) {
    g_errorBand = error->band;
    return error->band == 0 ? kBadCount : CodeOf(error->error);
  }
  const auto& bands = std::get<std::vector<Band>>(read);
  SetBandPattern(bands.data(), static_cast<std::int16_t>(bands.size()));
  return kRead;
}

int bandas_error_band() { return g_errorBand; }

int bandas_set_count(int count) {
  const std::int16_t narrowed = Narrow(count);
  if (narrowed == GetBandCount()) return 0;
  SetBandCount(narrowed);
  return 1;
}

int bandas_choose(int slot, int width, unsigned rgb) {
  if (!IsSlot(slot)) return 0;
  const Band band = GetBand(slot);
  const std::int16_t narrowed = Narrow(width);
  const COLORREF color = ColorFromRgb(rgb & 0xFFFFFF);
  if (band.width == narrowed && band.color == color) return 0;
  SetBandWidth(slot, narrowed);
  SetBandColor(slot, color);
  return 1;
}

int bandas_set_colour_text(int slot, unsigned length) {
  const auto color = ReadBandColour(TextOf(length));
  if (!IsSlot(slot) || !color) return -1;
  if (GetBand(slot).color == *color) return 0;
  SetBandColor(slot, *color);
  return 1;
}

int bandas_render() {
  if (!DrawPicture()) return 0;
  BufferSink sink(g_bmp.get(), BmpFileSize(*g_canvas));
  if (!WriteBmp(*g_canvas, sink)) return 0;
  g_bmpSize = sink.used();
  return 1;
}

const unsigned char* bandas_bmp_bytes() { return g_bmp.get(); }

unsigned bandas_bmp_size() { return static_cast<unsigned>(g_bmpSize); }

const char* bandas_write_link_and_command() {
  const int count = GetBandCount();
  const int written = count < 0 ? 0 : count > kBandSlots ? kBandSlots : count;
  std::string texts;
  std::string command = kCommandName;
  for (int slot = 1; slot <= written; ++slot) {
    const std::string band = BandText(GetBand(slot));
    if (slot > 1) texts += kLinkSeparator;
    texts += band;
    command += kCommandSeparator;
    command += band;
  }
  texts += kTextsSeparator;
  texts += command;
  if (!HaveTextRoom(texts.size() + 1)) return nullptr;
  std::memcpy(g_text.get(), texts.c_str(), texts.size() + 1);
  return g_text.get();
}

const unsigned char* bandas_fit_rows(int height) {
  if (height < 1 || height > kMaxFitHeight || !HaveFitMemory(height)) return nullptr;
  ClearCanvas(g_column.get());
  RenderStripes(g_column.get(), GetBandTable(), GetBandCount());
  FitRows(*g_column, height, g_fit.get());
  return g_fit.get();
}

int bandas_get_count() { return GetBandCount(); }

int bandas_get_width(int slot) { return IsSlot(slot) ? GetBand(slot).width : 0; }

unsigned bandas_get_rgb(int slot) { return IsSlot(slot) ? RgbOf(GetBand(slot).color) : 0; }

char* bandas_text_buffer(unsigned size) { return HaveTextRoom(size) ? g_text.get() : nullptr; }
