#pragma once

#include <QImage>
#include <QWidget>

class TPicture;

// The widget of a picture area. It draws only the visible part of the picture
// and keeps that part until the picture or the area's size changes.
class ImageView : public QWidget {
  public:
    ImageView();

    // The picture shown; nullptr shows nothing.
    void SetPicture(const TPicture* picture);
    const TPicture* Picture() const { return picture_; }

    // Forgets the drawn part, schedules a repaint and tells assistive
    // technology that what the area holds has changed.
    void PictureChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ForgetVisible();

    const TPicture* picture_ = nullptr;
    QImage visible_;
    bool visibleValid_ = false;
};
