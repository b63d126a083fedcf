#include "MainSequence.h"

int main(int argc, char** argv)
{
    return RunMainSequence(argc, argv, QStringLiteral("后台"));
}
