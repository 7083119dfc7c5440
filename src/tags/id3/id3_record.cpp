/*
 * Converts a template's ID3 fields between the hosts' ANSI record and its wide twin. Text
 * conversion ends at a field's terminator, so a track number behind the comment's text is lost on
 * the way and has to be moved separately. The way back to ANSI reads the old track first, because
 * it then clears the record.
 */
#include "tags/id3/id3_record.h"

#include "foundation/strings.h"

#include <cstring>
#include <new>

namespace {

// A stored record comes from the host, so a field may lack its terminator.
template <size_t N>
void WidenField(wchar_t (&wide)[N], const char (&field)[N]) {
    // The last byte is not copied and stays zero, so an unterminated year field "19995" gives
    // "1999".
    char terminated[N] = {};
    std::memcpy(terminated, field, N - 1);
    AnsiToWide(wide, terminated);
}

}  // namespace

std::unique_ptr<Id3TagRecordW> Id3RecordToWide(const Id3TagRecordA& record) {
    std::unique_ptr<Id3TagRecordW> wide(new (std::nothrow) Id3TagRecordW);
    if (!wide) return nullptr;
    wide->writeTags = record.writeTags;
    WidenField(wide->title, record.title);
    WidenField(wide->artist, record.artist);
    WidenField(wide->copyright, record.copyright);
    WidenField(wide->album, record.album);
    WidenField(wide->year, record.year);
    WidenField(wide->comment, record.comment);
    wide->genre = record.genre;
    return wide;
}

std::unique_ptr<Id3TagRecordW> WidenId3TagRecord(const Id3TagRecordA& record) {
    std::unique_ptr<Id3TagRecordW> wide = Id3RecordToWide(record);
    const uint8_t track = GetCommentTrack(record.comment);
    if (wide && track != 0) SetCommentTrack(wide->comment, track);
    return wide;
}

void Id3RecordToAnsi(const Id3TagRecordW& wide, Id3TagRecordA& record) {
    const uint8_t track = GetCommentTrack(record.comment);
    // What an earlier, longer comment left behind could pass for a track number.
    record = {};
    record.writeTags = wide.writeTags;
    WideToAnsi(record.title, wide.title);
    WideToAnsi(record.artist, wide.artist);
    WideToAnsi(record.copyright, wide.copyright);
    WideToAnsi(record.album, wide.album);
    WideToAnsi(record.year, wide.year);
    WideToAnsi(record.comment, wide.comment);
    record.genre = static_cast<uint8_t>(wide.genre);
    // A comment of 28 characters leaves index 28 for the zero and 29 for the track. One of 29
    // would be cut, so there the track gives way.
    if (std::strlen(record.comment) <= kCommentLengthWithTrack) SetCommentTrack(record.comment, track);
}
