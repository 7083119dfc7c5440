// Our host is built from the same headers as the plug-in, so no road would notice a slot that has slipped.
// An editor would.
#include <gtest/gtest.h>

#include "sdk/net_source.h"
#include "sdk/reader_plugin.h"
#include "sdk/writer_plugin.h"

#include <array>
#include <bit>

namespace {

// The compiler stores a pointer to a virtual function as its byte offset in the table, plus one.
template <class Operation>
int SlotOf(Operation operation) {
    return (std::bit_cast<std::array<int, 2>>(operation)[0] - 1) / sizeof(void*);
}

TEST(Interfaces, EachEndsAtTheSlotThatHostsKnow) {
    const std::pair<int, int> slots[] = {
        {SlotOf(&IPluginSite::CallWithWriterClass), 15},
        {SlotOf(&IHostOptions::GetOptionData), 7},
        {SlotOf(&ITemplateService::FreeSettings), 9},
        {SlotOf(&IHostProgress::End), 8},
        {SlotOf(&IWriterPlugin::CreateWriterWithTemplate), 34},
        {SlotOf(&IFileWriter::EstimateFileSize), 20},
        {SlotOf(&IMetadataFields::GetSupportedKinds), 5},
        {SlotOf(&IHostSettingsPage::Refresh), 15},
        {SlotOf(&IReaderPlugin::Reserved14), 14},
        {SlotOf(&IPluginInfo::InfoReserved7), 7},
        {SlotOf(&IMediaFile::GetMetadata), 22},
        {SlotOf(&IAudioStream::Reserved17), 17},
        {SlotOf(&IMediaMetadata::GetSummaryStream), 7},
        {SlotOf(&ILoopMetadata::GetStretchListStream), 5},
        {SlotOf(&IProjectInfo::GetAppWindowClassName), 11},
        {SlotOf(&INetMp3Factory::GetDescription), 6},
        {SlotOf(&INetMp3Source::GetStream), 18},
        {SlotOf(&INetAudioStream::SetSink), 7},
        {SlotOf(&INetPcmSink::OnSamples), 0},
    };
    for (const auto& row : slots) EXPECT_EQ(row.first, row.second) << "row " << &row - slots;
}

}  // namespace
