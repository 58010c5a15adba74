#include "platform/bitmap/TBitmap.h"
#include "platform/bmp/BmpDecoder.h"
#include "platform/file/FileSource.h"
#include "platform/file/LoadErrors.h"

void TBitmap::LoadFromFile(const std::string& fileName) {
    TBitmap loaded;
    {
        std::optional<FileSource> file = FileSource::Open(fileName);
        if (!file) {
            ThrowFileOpenError(fileName);
        }
        try {
            loaded = DecodeBmp(*file);
        } catch (const BmpError& error) {
            ThrowLoadError(error);
        }
    }  // the file is closed before the bitmap changes
    *this = std::move(loaded);
}
