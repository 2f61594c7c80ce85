#include "core/bmp_file.h"

#include "core/bmp_writer.h"

namespace {

class ExclusiveFileSink : public ByteSink {
 public:
  explicit ExclusiveFileSink(ExclusiveFile& file) : file_(file) {}
  bool Write(const void* data, std::size_t size) override { return file_.Write(data, size); }

 private:
  ExclusiveFile& file_;
};

}  // namespace

void WriteBmpFile(const Canvas* canvas, const PathChar* path) {
  if (!path || !*path) return;
  if (!canvas) return;

  ExclusiveFile file(path);
  if (!file.IsOpen()) return;  // an old file there stays as it was
  // A failed or short request leaves the file closed uncut: what was written,
  // then whatever a longer old file held beyond it.
  ExclusiveFileSink sink(file);
  if (!WriteBmp(*canvas, sink)) return;
  file.CutHere();
}
