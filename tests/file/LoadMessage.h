#pragma once

#include <string>

#include "app/policy/PictureBudget.h"
#include "platform/bitmap/TBitmap.h"

// The message of the Error that LoadFromFile throws, or "" if it throws none.
template <typename Error>
std::string MessageOf(TBitmap& bitmap, const std::string& name) {
    try {
        bitmap.LoadFromFile(name, kPictureBudgetBytes);
    } catch (const Error& error) {
        return error.Message();
    }
    return "";
}
