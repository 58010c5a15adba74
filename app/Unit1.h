#pragma once

#include "platform/forms/TButton.h"
#include "platform/forms/TForm.h"
#include "platform/forms/TImage.h"

// The main window: the bitmap as loaded on the left, its gray version on the
// right, and the button that loads and converts it.
class TForm1 : public TForm {
  public:
    TImage* Image1 = nullptr;
    TButton* Button2 = nullptr;
    TImage* Image2 = nullptr;

    TForm1();

    void Button2Click(TObject* Sender);
};

extern TForm1* Form1;
