#pragma once

#include <memory>
#include <vector>

#include "platform/bitmap/TBitmap.h"

class TPicture;

// The changes made to pictures during one step of work (an event handler):
// each picture keeps its previous bitmap until Commit, which shows all the new
// ones together once every viewer could prepare them. Destroyed without a
// successful Commit, it gives every picture its previous bitmap back, so a
// step that fails half-way changes nothing on screen.
//
// One set is open at a time; a set opened while another is open joins it.
class PictureChanges {
  public:
    PictureChanges();
    ~PictureChanges();
    PictureChanges(const PictureChanges&) = delete;
    PictureChanges& operator=(const PictureChanges&) = delete;

    // Throws std::bad_alloc when a viewer cannot prepare its picture; the
    // pictures are then put back when the set is destroyed.
    void Commit();

    // Gives `picture` its new bitmap, keeping the previous one until the end.
    // Throws std::bad_alloc, with the picture unchanged, when there is no room
    // to keep it.
    void Replace(TPicture& picture, std::unique_ptr<TBitmap> bitmap);

  private:
    struct Change {
        TPicture* picture;
        std::unique_ptr<TBitmap> previous;
    };

    void Undo() noexcept;

    static PictureChanges* open_;
    bool outermost_;
    bool committed_ = false;
    std::vector<Change> changes_;
};
