/*
 * prompter() gives the installed prompter, else one function-local static MessageBoxPrompter.
 */
#include "ui/Prompter.h"

#include "ui/MessageBoxPrompter.h"

namespace {
Prompter *installed = nullptr;
}

Prompter &prompter()
{
    static MessageBoxPrompter boxes;
    return installed ? *installed : boxes;
}

void setPrompter(Prompter *replacement)
{
    installed = replacement;
}
