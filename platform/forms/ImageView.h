#pragma once

#include <QImage>
#include <QWidget>

#include "platform/forms/TPicture.h"

// The widget of a picture area. It draws only the visible part of the picture
// and keeps that part until the picture or the area's size changes.
class ImageView : public QWidget, public TPictureViewer {
  public:
    explicit ImageView(QWidget* parent);

    // The picture shown; nullptr shows nothing.
    void SetPicture(const TPicture* picture);
    const TPicture* Picture() const { return picture_; }

    void PreparePicture(const TPicture& picture) override;
    // Also tells assistive technology that what the area holds has changed.
    void ShowPreparedPicture() noexcept override;
    void DropPreparedPicture() noexcept override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QImage VisiblePart(const TPicture* picture) const;

    const TPicture* picture_ = nullptr;
    QImage visible_;
    bool visibleValid_ = false;
    QImage prepared_;
};
