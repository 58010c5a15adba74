#pragma once

#include <QImage>
#include <QWidget>

class TPicture;

// The widget of a picture area. It draws only the visible part of the picture
// and keeps that part until the picture or the area's size changes.
class ImageView : public QWidget {
  public:
    explicit ImageView(QWidget* parent);

    // The picture shown; nullptr shows nothing.
    void SetPicture(const TPicture* picture);

    // Forgets the drawn part and schedules a repaint.
    void PictureChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    const TPicture* picture_ = nullptr;
    QImage visible_;
    bool visibleValid_ = false;
};
