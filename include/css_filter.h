/* Style-sheet filter: moves a host's paragraph and character styles to and
   from CSS. Plain C, no platform headers; all binary layouts are packed and
   little-endian. */
#ifndef CSS_FILTER_H_
#define CSS_FILTER_H_

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define CSS_FILTER_EXPORT
#elif defined(__GNUC__)
#define CSS_FILTER_EXPORT __attribute__((visibility("default")))
#else
#define CSS_FILTER_EXPORT
#endif

#ifdef __cplusplus
#define CSS_FILTER_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define CSS_FILTER_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Result codes of QP_Import and QP_Export. No other value is returned. */
enum {
  ResultOk = 0,
  ResultBadData = 1,       /* bad host block or bad input text */
  ResultNoMemory = 3,      /* an output global memory block failed */
  ResultWriteFailed = 5,   /* file output failed, or no place for the block */
  ResultUnexpected = 9,    /* bad result pointer, unreadable CSS, heap */
  ResultVersionTooNew = 10, /* host block format version above 1800 */
  ResultBadStyleName = 11  /* a style name holds one of # { } / @ \ */
};

#pragma pack(push, 1)

/* Filled by GetFilterInfo; a caller may declare fewer bytes in size. */
typedef struct FilterInfo {
  uint32_t size;         /* in: bytes available; out: bytes filled (<= 56) */
  uint32_t firstVersion; /* 900 */
  uint32_t lastVersion;  /* 1800 */
  uint32_t infoKind;     /* 1 */
  uint8_t reserved1[6];
  uint16_t infoCode; /* 47 */
  uint8_t reserved2[32];
} FilterInfo;

/* The first 14 bytes of a host style block. */
typedef struct HostBlockHeader {
  uint16_t formatVersion;      /* 900 to 1800 */
  uint16_t sectionCount;       /* must not be 0 */
  uint32_t firstSectionOffset; /* at least 14 */
  uint16_t itemCount;          /* non-zero: item layout instead of sections */
  uint32_t firstItemOffset;
} HostBlockHeader;

/* Head of one section; the UTF-16 name (sectionNameLength units and a NUL),
   a uint32 data size and that many data bytes follow. */
typedef struct SectionHead {
  uint16_t sectionNameLength;
  uint16_t sectionTag; /* always 2 */
} SectionHead;

/* Head of one item (item layout): 36 bytes; the uint32 at offset 22 counts
   the bytes that follow the head. */
typedef struct ItemHead {
  uint8_t reserved1[22];
  uint32_t followingSize;
  uint8_t reserved2[10];
} ItemHead;

/* The first 42 bytes of the style table that follows the sections. The first
   record lies at 8 + tableHeadSize + tableBlobASize + tableBlobBSize. */
typedef struct StyleTableHead {
  uint8_t reserved1[4];
  uint32_t tableSize; /* the table is used only when above 48 */
  uint16_t tableHeadSize;
  uint8_t reserved2[26];
  uint16_t tableBlobASize;
  uint16_t tableBlobBSize;
  uint16_t styleCount;
} StyleTableHead;

/* Fixed part of a style record; nameSize bytes of UTF-16 name with its NUL
   follow, then (in import results) attribute entries up to entrySize. */
typedef struct StyleRecord {
  uint32_t entrySize; /* fixed part, name and attribute entries */
  uint16_t styleKind; /* 1 paragraph, 2 character */
  uint8_t reserved1[2];
  int16_t parentIndex; /* 1-based table position; below 2 means none */
  int16_t fontSize;    /* twips, negated; charMask 0x2 */
  uint8_t reserved2[6];
  uint16_t fontWeight; /* 400 or 700; charMask 0x4 */
  uint8_t italic;      /* charMask 0x8 */
  uint8_t underline;   /* charMask 0x10 */
  uint8_t strikeout;   /* charMask 0x20 */
  uint8_t reserved3[5];
  /* 8-bit, cut after the last whole character that fits, NUL-padded, no
     NUL at 32 bytes; charMask 0x1 */
  char fontName[32];
  uint8_t reserved4[16];
  /* UTF-16 copy of the whole face name, cut after the last whole character
     that fits; charMask 0x1 */
  uint16_t fontNameW[32];
  uint8_t reserved5[2];
  uint32_t textColor; /* COLORREF; 0x40000000 none; charMask 0x80 */
  uint32_t backColor; /* 0x80000000 or 0x50000000 none; charMask 0x100 */
  uint16_t paraFlags; /* bits 14-15 alignment (0x1), 0-13 keeps (0x100000) */
  int16_t leftIndent;      /* twips; paraMask 0x2 */
  int16_t rightIndent;     /* twips; paraMask 0x4 */
  int16_t firstLineIndent; /* twips; paraMask 0x8 */
  int16_t spaceBefore;     /* twips; paraMask 0x10 */
  int16_t spaceAfter;      /* twips; paraMask 0x20 */
  uint16_t lineSpacing;    /* percent, or bit 15 + twips; paraMask 0x40 */
  uint16_t borderFlags;    /* sides, line, colour bit 0x200; paraMask 0x80 */
  uint16_t borderWidth;    /* twips; paraMask 0x100 */
  uint16_t borderDistance; /* twips; paraMask 0x200 */
  uint8_t reserved6[42];
  uint16_t listType;  /* paraMask 0x800 */
  uint16_t listParamA; /* paraMask 0x1000 */
  uint8_t listParamB;  /* paraMask 0x40000 */
  uint16_t listParamC; /* paraMask 0x2000 */
  uint16_t listParamD; /* paraMask 0x80000 */
  uint16_t listParamE; /* paraMask 0x4000 */
  uint16_t listParamF; /* paraMask 0x8000 */
  uint8_t reserved7[1];
  int16_t listParamG; /* paraMask 0x20000 */
  uint8_t reserved8[4];
  uint16_t bulletChar; /* UTF-16 unit; paraMask 0x10000 */
  uint8_t reserved9[2];
  uint32_t borderColor;  /* paraMask 0x200000 */
  uint32_t shadingColor; /* 0x50000000 none */
  uint8_t reserved10[2];
  uint16_t nameSize; /* bytes of the name, its 16-bit NUL included */
  uint32_t charMask;
  uint32_t paraMask;
  uint8_t reserved11[18];
} StyleRecord;

/* Head of an attribute entry in import results; attrSize is 16, 17, 20 or
   100 and counts the payload that follows. */
typedef struct AttributeEntry {
  uint32_t attrSize;
  uint32_t attrId;
  uint32_t attrValue;   /* value code, or unit of a 32-bit payload */
  uint32_t payloadType; /* 0 none, 3 int32 follows, 17 uint8 follows */
} AttributeEntry;

/* Payload of the display entry of a table-like style. */
typedef struct CellRecord {
  int16_t cellBorderWidth[4]; /* left, top, right, bottom; twips */
  int16_t cellPadding[4];     /* left, top, right, bottom; twips */
  uint32_t cellBackColor;     /* 0x50000000 none */
  uint8_t cellVAlign;         /* 0 top, 1 middle, 2 bottom */
  uint8_t reserved1[11];
  uint32_t cellBorderColor[4]; /* left, top, right, bottom */
  uint8_t reserved2[32];
  uint32_t cellMask;
} CellRecord;

/* Header of the block that QP_Import hands back. */
typedef struct ImportResultHeader {
  uint32_t blockSize;         /* whole block, this header included */
  uint32_t firstRecordOffset; /* 12 */
  uint32_t recordCount;
} ImportResultHeader;

#pragma pack(pop)

CSS_FILTER_STATIC_ASSERT(sizeof(FilterInfo) == 56, "FilterInfo is 56 bytes");
CSS_FILTER_STATIC_ASSERT(offsetof(FilterInfo, infoCode) == 22, "infoCode");
CSS_FILTER_STATIC_ASSERT(sizeof(HostBlockHeader) == 14, "header is 14 bytes");
CSS_FILTER_STATIC_ASSERT(offsetof(HostBlockHeader, firstItemOffset) == 10,
                         "firstItemOffset");
CSS_FILTER_STATIC_ASSERT(sizeof(SectionHead) == 4, "section head");
CSS_FILTER_STATIC_ASSERT(sizeof(ItemHead) == 36, "item head");
CSS_FILTER_STATIC_ASSERT(offsetof(ItemHead, followingSize) == 22, "item size");
CSS_FILTER_STATIC_ASSERT(sizeof(StyleTableHead) == 42, "table head");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleTableHead, tableBlobASize) == 36,
                         "blob A");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleTableHead, styleCount) == 40,
                         "styleCount");
CSS_FILTER_STATIC_ASSERT(sizeof(StyleRecord) == 274, "record is 274 bytes");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, fontSize) == 10, "fontSize");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, fontWeight) == 18, "weight");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, fontName) == 28, "fontName");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, fontNameW) == 76, "fontNameW");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, textColor) == 142, "textColor");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, paraFlags) == 150, "paraFlags");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, lineSpacing) == 162,
                         "lineSpacing");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, borderDistance) == 168,
                         "borderDistance");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, listType) == 212, "listType");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, listParamB) == 216, "listB");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, listParamF) == 223, "listF");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, listParamG) == 226, "listG");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, bulletChar) == 232, "bullet");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, borderColor) == 236,
                         "borderColor");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, shadingColor) == 240,
                         "shadingColor");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, nameSize) == 246, "nameSize");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, charMask) == 248, "charMask");
CSS_FILTER_STATIC_ASSERT(offsetof(StyleRecord, paraMask) == 252, "paraMask");
CSS_FILTER_STATIC_ASSERT(sizeof(AttributeEntry) == 16, "entry head");
CSS_FILTER_STATIC_ASSERT(sizeof(CellRecord) == 84, "cell record");
CSS_FILTER_STATIC_ASSERT(offsetof(CellRecord, cellVAlign) == 20, "vAlign");
CSS_FILTER_STATIC_ASSERT(offsetof(CellRecord, cellBorderColor) == 32,
                         "cell colours");
CSS_FILTER_STATIC_ASSERT(offsetof(CellRecord, cellMask) == 80, "cellMask");
CSS_FILTER_STATIC_ASSERT(sizeof(ImportResultHeader) == 12, "result header");

/* Reads CSS text (8-bit in the active ANSI code page, or UTF-16 with a
   byte-order mark, or UTF-8 with its mark or a leading @charset "utf-8";)
   and, on success, stores a movable global block of style records through
   resultBlockPtr; the caller owns and frees it. On failure nothing is
   written. hostArg1, hostArg2, hostArg5 and hostArg6 are never read. */
CSS_FILTER_EXPORT uint16_t QP_Import(void* hostArg1, void* hostArg2,
                                     const void* cssText,
                                     void** resultBlockPtr, void* hostArg5,
                                     void* hostArg6);

/* Writes one CSS rule per paragraph and character style of the global block
   hostBlock, either to outputFile at its current position (which is cut
   first) or, when outputFile is all bits set, into a new global block stored
   through outputBlockPtr: the text and one NUL byte. options may be null.
   bytesWrittenPtr, when writable, receives the number of text bytes. On
   Linux a file handle is the file descriptor, cast to a pointer. */
CSS_FILTER_EXPORT uint16_t QP_Export(void* hostBlock, void* outputFile,
                                     void** outputBlockPtr,
                                     const void* options,
                                     uint32_t* bytesWrittenPtr);

/* Fills the first info->size bytes (at most 56) of a FilterInfo. Bad
   pointers and sizes below 4 leave the record untouched. */
CSS_FILTER_EXPORT void GetFilterInfo(FilterInfo* info);

#if !defined(_WIN32)
/* Global memory blocks for hosts on Linux, where the system has none. They
   behave as the movable blocks of the Win32 calls GlobalAlloc, GlobalLock,
   GlobalUnlock, GlobalSize and GlobalFree that a Windows host uses: a handle
   names a block whose bytes are reached only between a lock and its unlock,
   and the address a lock returns is valid until the last unlock. Use them
   for the block passed to QP_Export and for every block the filter hands
   back (the import result, memory output). On Windows use the system's
   calls instead; cssfilter.dll exports only the three functions above.

   Freeing a locked or already freed block, and unlocking a block that is not
   locked, are host errors: the library prints a message on standard error
   and aborts. Any other value passed as a handle is no block. */

/* A new block of sizeBytes zero bytes, unlocked; null on failure. */
CSS_FILTER_EXPORT void* FilterGlobalAlloc(size_t sizeBytes);

/* Locks the block and returns the address of its first byte; null for a
   null handle, a value that is no block, or a block of 0 bytes. Locks
   nest: each needs its own unlock. */
CSS_FILTER_EXPORT void* FilterGlobalLock(void* block);

/* Releases one lock. Returns nonzero while an outer lock keeps the block
   locked, 0 once it is unlocked (or for a value that is no block). */
CSS_FILTER_EXPORT int FilterGlobalUnlock(void* block);

/* The block's size in bytes; 0 for a null handle or a value that is no
   block. */
CSS_FILTER_EXPORT size_t FilterGlobalSize(void* block);

/* Frees an unlocked block; the handle is invalid afterwards. Null is
   ignored. */
CSS_FILTER_EXPORT void FilterGlobalFree(void* block);

/* Chooses the ANSI code page that the library reads and writes 8-bit text
   in, for the whole process, as the system's active code page does on
   Windows: 874, 932, 936, 949, 950, 1250 to 1258, or 65001 (UTF-8). The
   library starts in 1252. Call it while no QP_Import or QP_Export runs;
   jobs that start during the call wait for it. Returns nonzero once the code
   page is active, and 0, changing nothing, for any other code page or while
   a job runs. On Windows the system's code page rules: the DLL has no such
   call. */
CSS_FILTER_EXPORT int FilterSetCodePage(uint32_t codePage);
#endif

#ifdef __cplusplus
}
#endif

#endif /* CSS_FILTER_H_ */
