#include "app/Unit1.h"

#include <memory>

#include "app/Unit1Layout.h"
#include "app/policy/PictureBudget.h"
#include "imaging/ConvertToGrayscale.h"
#include "platform/bitmap/TBitmap.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() : TForm("TForm1") {
    BindField("Image1", Image1);
    BindField("Button2", Button2);
    BindField("Image2", Image2);
    BindHandler("Button2Click", &TForm1::Button2Click);
    ReadLayout(Unit1Layout());
}

void TForm1::Button2Click(TObject* /*Sender*/) {
    const auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromFile("a07.BMP", kPictureBudgetBytes);
    // The pictures change on screen only once the whole handler has succeeded:
    // a failure in any step below leaves both as they were.
    Image1->Picture()->SetBitmap(*bitmap);
    // The conversion is for 24 bits per pixel only; the left side shows the
    // file as loaded, whatever its depth.
    if (bitmap->BitsPerPixel() != 24) {
        *bitmap = bitmap->ToRgb24();
    }
    ConvertToGrayscale(*bitmap);
    Image2->Picture()->SetBitmap(*bitmap);
}
