/*
 * Tests the BMP output: WriteBmp sends a canvas to a ByteSink, and WriteBmpFile writes one to a
 * path. The picture is 1200 by 900 pixels at 3 bytes each, after a 14-byte file header and a
 * 40-byte info header. Rows are stored bottom first, and 3600-byte rows need no padding. The file
 * tests check the exact bytes, and what is left when the path is empty, a folder, missing, held,
 * read-only or size-limited. The sink tests refuse each of WriteBmp's three requests in turn.
 */
#include "core/bmp_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "core/bmp_file.h"
#include "core/stripe_renderer.h"
#include "tests/support/expected_picture.h"
#include "tests/support/platform_faults.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// 54 header bytes plus 1200 × 900 × 3 pixel bytes.
constexpr std::size_t kFileSize = 3'240'054;

class WriteBmpFileTest : public testing::Test {
 protected:
  // A cleared canvas with `count` bands drawn from `table`.
  CanvasPtr Picture(const BandTable& table, std::int16_t count) {
    CanvasPtr canvas = CreateCanvas(kPictureWidth, kPictureHeight);
    ClearCanvas(canvas.get());
    RenderStripes(canvas.get(), table, count);
    return canvas;
  }
  // The starting picture: two grey bands of width 5.
  CanvasPtr DefaultPicture() { return Picture(UniformTable(0x808080, 5), 2); }

  TempDir dir_;
  fs::path file_ = dir_ / "prueba.bmp";
};

TEST_F(WriteBmpFileTest, WritesTheExactFile) {
  WriteBmpFile(DefaultPicture().get(), file_.c_str());
  const Bytes bytes = ReadBytes(file_);
  ASSERT_EQ(bytes.size(), kFileSize);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 54), ExpectedBmpHeaders());
  // Canvas row 899 belongs to band 2: the file's first row is grey.
  EXPECT_EQ(Bytes(bytes.begin() + 54, bytes.begin() + 3654), Bytes(3600, 0x80));
  EXPECT_TRUE(bytes == ExpectedBmpFile(UniformTable(0x808080, 5), 2));
}

TEST_F(WriteBmpFileTest, CutsALongerOldFileToLength) {
  WriteBytes(file_, Scribble(4 << 20));
  // Count 0 draws no band; the 4 MiB old file must still come out exactly kFileSize long.
  WriteBmpFile(Picture(UniformTable(0x808080, 5), 0).get(), file_.c_str());
  const Bytes bytes = ReadBytes(file_);
  ASSERT_EQ(bytes.size(), kFileSize);
  EXPECT_TRUE(bytes == ExpectedBmpFile(UniformTable(0x808080, 5), 0)) << "all white after 54 bytes";
}

// The file's first row is canvas row 899, so the bottom-left pixel sits at offset 54. Canvas row 0
// is the last file row, starting at 54 + 899 × 3600 = 3,236,454, and the top-right pixel is the
// last three bytes. 0x0000FF is written 00 00 FF: blue, green, red.
TEST_F(WriteBmpFileTest, CornerPixelsLandAtTheirOffsetsAsBlueGreenRed) {
  CanvasPtr canvas = CreateCanvas(kPictureWidth, kPictureHeight);
  ClearCanvas(canvas.get());
  FillBox(canvas.get(), 0, 899, 1, 900, 0x0000FF);    // bottom left: pure red
  FillBox(canvas.get(), 0, 0, 1, 1, 0x112233);        // top left
  FillBox(canvas.get(), 1199, 0, 1200, 1, 0x445566);  // top right
  WriteBmpFile(canvas.get(), file_.c_str());
  const Bytes bytes = ReadBytes(file_);
  ASSERT_EQ(bytes.size(), kFileSize);
  EXPECT_EQ(Bytes(bytes.begin() + 54, bytes.begin() + 57), (Bytes{0x00, 0x00, 0xFF}));
  EXPECT_EQ(Bytes(bytes.begin() + 3'236'454, bytes.begin() + 3'236'457), (Bytes{0x11, 0x22, 0x33}));
  EXPECT_EQ(Bytes(bytes.end() - 3, bytes.end()), (Bytes{0x44, 0x55, 0x66}));
}

TEST_F(WriteBmpFileTest, NoPathOrNoCanvasTouchesNothing) {
  // A path that is only its terminator.
  const fs::path::value_type empty[] = {0};
  WriteBmpFile(DefaultPicture().get(), empty);
  WriteBmpFile(DefaultPicture().get(), nullptr);
  WriteBmpFile(nullptr, file_.c_str());
  EXPECT_TRUE(fs::is_empty(dir_.path()));
  // The empty path is tried again from inside the folder, so a file made in the current folder
  // would show there; afterwards the current folder moves back out before TempDir is destroyed.
  fs::current_path(dir_.path());
  WriteBmpFile(DefaultPicture().get(), empty);
  EXPECT_TRUE(fs::is_empty(dir_.path())) << "not even in the current folder";
  fs::current_path(fs::temp_directory_path());
}

TEST_F(WriteBmpFileTest, AFileHeldByAnotherOpenerStaysByteIdentical) {
  const Bytes old = Scribble(4 << 20);
  WriteBytes(file_, old);
  {
    // The write is made while another opener holds the file, and the old 4 MiB must survive whole.
    ExclusiveHolder holder(file_);
    ASSERT_TRUE(holder.holds());
    WriteBmpFile(DefaultPicture().get(), file_.c_str());
  }
  EXPECT_TRUE(ReadBytes(file_) == old);
}

TEST_F(WriteBmpFileTest, AFolderAtThePathStaysAndNothingIsCreated) {
  fs::create_directory(file_);
  WriteBmpFile(DefaultPicture().get(), file_.c_str());
  EXPECT_TRUE(fs::is_directory(file_));
  EXPECT_TRUE(fs::is_empty(file_));
}

TEST_F(WriteBmpFileTest, AMissingFolderCreatesNothing) {
  WriteBmpFile(DefaultPicture().get(), (dir_ / "missing" / "prueba.bmp").c_str());
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

// Natively, CTest runs it as nobody when the suite runs as root.
TEST_F(WriteBmpFileTest, AReadOnlyFileStaysUnchangedAsOrdinaryUser) {
  const Bytes old = Scribble(1000);
  WriteBytes(file_, old);
  MakeReadOnly(file_);
  // Read-only does not stop root, so the test skips when the file still opens for writing.
  if (CanOpenForWriting(file_)) {
    GTEST_SKIP() << "this user may write read-only files here (root, or Wine as root)";
  }
  WriteBmpFile(DefaultPicture().get(), file_.c_str());
  EXPECT_TRUE(ReadBytes(file_) == old);
}

// Root writes read-only files, but a read-only file system stops it too.
TEST_F(WriteBmpFileTest, AFileOnAReadOnlyFileSystemStaysUnchanged) {
  const Bytes old = Scribble(1000);
  bool unchanged = false;
  // The first function writes the old file, and the second writes the picture and compares. Its
  // result lands in `unchanged`, and a non-empty return is the reason to skip.
  const std::string skip = OnPrivateTmpfs(
      1 << 20, /*readOnly=*/true,
      [&](const fs::path& folder) { WriteBytes(folder / "prueba.bmp", old); },
      [&](const fs::path& folder) {
        WriteBmpFile(DefaultPicture().get(), (folder / "prueba.bmp").c_str());
        return ReadBytes(folder / "prueba.bmp") == old;
      },
      &unchanged);
  if (!skip.empty()) GTEST_SKIP() << skip;
  EXPECT_TRUE(unchanged);
}

TEST_F(WriteBmpFileTest, AWriteFailingPartWayLeavesWrittenBytesThenTheOldTailUncut) {
  const Bytes old = Scribble(4 << 20);
  WriteBytes(file_, old);
  // With a 1 MiB limit the write stops in the pixels. The first 1 MiB must be the picture and the
  // rest the old bytes, and the length stays 4 MiB because the file is not cut.
  constexpr std::size_t kLimit = 1 << 20;
  const std::string skip =
      WriteWithFileSizeLimit(kLimit, [&] { WriteBmpFile(DefaultPicture().get(), file_.c_str()); });
  if (!skip.empty()) GTEST_SKIP() << skip;

  const Bytes bytes = ReadBytes(file_);
  ASSERT_EQ(bytes.size(), old.size()) << "closed without cutting";
  const Bytes picture = ExpectedBmpFile(UniformTable(0x808080, 5), 2);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + kLimit, picture.begin()));
  EXPECT_TRUE(std::equal(bytes.begin() + kLimit, bytes.end(), old.begin() + kLimit));
}

// Takes every request but the one numbered `refused` (from 1; 0: none).
class RecordingSink final : public ByteSink {
 public:
  // A `refused` of 0 never matches, because requests is at least 1 when compared.
  explicit RecordingSink(int refused) : refused_(refused) {}
  bool Write(const void* data, std::size_t size) override {
    // The refused request is counted too, so `requests` shows how far WriteBmp went.
    if (++requests == refused_) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    taken.insert(taken.end(), bytes, bytes + size);
    return true;
  }
  int requests = 0;
  Bytes taken;

 private:
  int refused_;
};

struct Refusal {
  const char* name;
  int refused;
  bool result;
  int requests;        // made before WriteBmp gave up
  std::size_t before;  // bytes taken before the refusal
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class WriteBmpTest : public testing::TestWithParam<Refusal> {};

// Each refusal must stop WriteBmp at once: with the info header refused, 2 requests were made and
// only the 14 file-header bytes were taken.
TEST_P(WriteBmpTest, SendsTheWholeFileAndStopsAtTheFirstRefusal) {
  const Refusal& r = GetParam();
  const BandTable table = UniformTable(0x00C82850, 7);
  CanvasPtr canvas = CreateCanvas(kPictureWidth, kPictureHeight);
  ASSERT_TRUE(canvas);
  ClearCanvas(canvas.get());
  RenderStripes(canvas.get(), table, 3);
  RecordingSink sink(r.refused);
  EXPECT_EQ(WriteBmp(*canvas, sink), r.result);
  EXPECT_EQ(sink.requests, r.requests);
  const Bytes expected = ExpectedBmpFile(table, 3);
  ASSERT_EQ(sink.taken.size(), r.before);
  EXPECT_TRUE(std::equal(sink.taken.begin(), sink.taken.end(), expected.begin()));
}

// There are three requests in all: 14 bytes of file header, 40 of info header, then the pixels.
// `before` is the sum of the requests taken ahead of the refused one.
INSTANTIATE_TEST_SUITE_P(Requests, WriteBmpTest,
                         testing::Values(Refusal{"NoneRefused", 0, true, 3, kFileSize},
                                         Refusal{"FileHeaderRefused", 1, false, 1, 0},
                                         Refusal{"InfoHeaderRefused", 2, false, 2, 14},
                                         Refusal{"PixelArrayRefused", 3, false, 3, 54}),
                         [](const testing::TestParamInfo<Refusal>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
