#include "app/Unit1.h"
#include "platform/file/ReadLease.h"
#include "platform/forms/TApplication.h"

int main() {
    MakeLeaseBreaksHarmless();  // before any file is read
    Application->Initialize();
    Application->CreateForm<TForm1>(Form1);
    Application->Run();
    return 0;
}
