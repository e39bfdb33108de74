// Writes that are never part of a write batch (the program's settings): while a
// WriteThrough lives, every profile write of its thread is written through at once and
// reports its own failure, as outside a batch, even while a batch of a file operation
// is open. The batch's pending edits of the same file are written with it.
#pragma once

namespace profile {

class WriteThrough {
 public:
  WriteThrough();
  ~WriteThrough();
  WriteThrough(const WriteThrough&) = delete;
  WriteThrough& operator=(const WriteThrough&) = delete;
};

}  // namespace profile
