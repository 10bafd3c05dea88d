#pragma once

namespace kinemo {

// The object at the start of every holder page.
//
// Block contract of every holder: the pointer-sized word right before each
// block a holder hands out holds the address of the APageHeader of the page
// the block lies in, so a block can be given back knowing only its address.
// The static helpers below are the one place that reads and writes that word.
class APageHeader {
public:
    // Returns a block of this page to the page's holder.
    virtual void free_exe(void* ptr) = 0;

    // The page header stored in the word before block.
    static APageHeader* getHeaderOfBlock(const void* block);

    // Stores header in the word before block. In the sanitizer build the word
    // stays poisoned for the client.
    static void setHeaderOfBlock(void* block, APageHeader* header);

protected:
    APageHeader() {}
    // Page headers are never deleted through this class: their pages are
    // handed back as raw memory.
    ~APageHeader() {}
};

}  // namespace kinemo
