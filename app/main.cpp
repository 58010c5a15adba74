#include "app/Unit1.h"
#include "platform/file/ReadLease.h"
#include "platform/forms/TApplication.h"

int main() {
    grayside::MakeLeaseBreaksHarmless();  // process-wide, before any file is read
    // The application, and with it the toolkit, lives as long as this scope.
    TApplication application;
    Application->Initialize();
    Application->CreateForm<TForm1>(Form1);
    Application->Run();
    return 0;
}
