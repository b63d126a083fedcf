// ScanCtrl, the scanner control of document camera 2, by dispatch number. options: "devices"
// (default 1), "resolutions" (default 2; resolution i is 2048-512i × 1536-384i), "sizeclass"
// (default 8). The fail file names "ScanCtrl<number>"; a failing 40 answers -1 with the error text
// "Class not registered". 9 writes the "frame" file.
#include "CameraSim.h"

SIM_EXPORT int ScanCtrlCall(int dispatch, int index, const char* text, char* buffer, int size)
{
    char name[32];
    std::snprintf(name, sizeof name, "ScanCtrl%d", dispatch);
    bool failed = false;
    int normal = 0;
    switch (dispatch) {
    case 40: normal = int(option("devices", 1)); break;
    case 5: normal = int(option("resolutions", 2)); break;
    case 6: normal = 2048 - 512 * index; break;
    case 7: normal = 1536 - 384 * index; break;
    case 8: normal = int(option("sizeclass", 8)); break;
    case 41: case 42: case 10: case 11: case 9: normal = 1; break;
    default: normal = 0;
    }
    const int answer = call(name, normal, &failed, "%d,%s", index, text ? text : "-");
    if (dispatch == 40 && failed)
        copyText("Class not registered", buffer, size);
    if (dispatch == 41 && !failed)
        copyText("Scanner-" + std::to_string(index), buffer, size);
    if (dispatch == 9 && !failed && text)
        writeFrame(text);
    return answer;
}
