#include "app/Unit1.h"
#include "platform/forms/TApplication.h"

int main() {
    Application->Initialize();
    Application->CreateForm<TForm1>(Form1);
    Application->Run();
    return 0;
}
