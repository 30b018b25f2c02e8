/*
 * Turns the findings of a scan into lines that are flushed at once, leaving out what was already
 * told. Findings arrive in two ways: between Begin and End they are collected for one file and
 * judged at End, otherwise each batch is split by path and judged right away. Both ways meet in
 * Judged, which compares a signature of the findings with the one kept in mTold for that path.
 * mTold and the output are used under mLock, which the callers of Judged and Fixed hold.
 */
#include "cli/CWatchReport.h"

#include <cstring>
#include <ctime>

#include "cli/CCheckReport.h"
#include "cli/CInterrupt.h"
#include "cli/CJson.h"
#include "common/CSafeText.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BNodeInfo.h"
#include "scan/CFinding.h"

namespace {

// The file's type as it stands, "" when it has none or cannot be read.
std::string TypeOf(const std::string& path)
{
	char type[B_MIME_TYPE_LENGTH];
	BEntry entry(path.c_str(), false);
	return BNodeInfo::GetTypeOf(nullptr, &entry, type) == B_OK ? type : "";
}

// What identifies a file's findings: their kinds and types, in order.
std::string Signature(const CFinding* findings, int32 count)
{
	// The content is part of it, so a file with the same kind and type but other content is told
	// again. The type it was converted from is not, so a change in that alone stays silent.
	std::string signature;
	for (int32 i = 0; i < count; i++) {
		signature += CFinding::Name(findings[i].kind);
		signature += '\t';
		signature += findings[i].Group();
		signature += '\t';
		signature += findings[i].content != nullptr ? findings[i].content : "";
		signature += '\n';
	}
	return signature;
}

}

CWatchReport::CWatchReport(FILE* out, bool json)
	: mOut(out), mJson(json)
{
}

bool CWatchReport::Found(const CFinding& finding)
{
	return FoundBatch(&finding, 1) == 1;
}

// A file's findings come one after the other, in one batch.
int32 CWatchReport::FoundBatch(const CFinding* findings, int32 count)
{
	// A path set by Begin means one file is being checked. This branch takes no lock, so a check
	// between Begin and End must not overlap one of whole trees. The texts are copied into strings
	// of the report's own, which last until End.
	if (!mPath.empty()) {
		for (int32 i = 0; i < count; i++) {
			mFindings.push_back({findings[i].kind, findings[i].Group(),
				findings[i].convertedFrom != nullptr ? findings[i].convertedFrom : "",
				findings[i].Detail() != nullptr ? findings[i].Detail() : ""});
		}
		return count;
	}
	std::lock_guard<std::mutex> guard(mLock);
	// Takes each run of equal paths as one file: paths a, a, b give one call with two findings and
	// one with a single finding. If a file's findings were not adjacent, each run would replace
	// the signature of the one before.
	for (int32 first = 0, next; first < count; first = next) {
		for (next = first + 1; next < count
			&& std::strcmp(findings[next].path, findings[first].path) == 0; next++) {
		}
		Judged(findings[first].path, findings + first, next - first);
	}
	return count;
}

void CWatchReport::Changed(const CFinding& change)
{
	// Changes made in a check of whole trees, where no path is set, are passed over, as are those
	// to any other file.
	if (mPath.empty() || mPath != change.path)
		return;
	mWritten = change.type;
	mReplaced = change.convertedFrom != nullptr ? change.convertedFrom : "";
}

void CWatchReport::Begin(const char* path)
{
	mPath = path;
	mWritten.clear();
	mReplaced.clear();
	mFindings.clear();
}

void CWatchReport::End()
{
	// A moved-from string has no promised value, so mPath is cleared explicitly; the empty path is
	// what sends later findings the other way.
	const std::string path = std::move(mPath);
	mPath.clear();
	std::vector<CFinding> findings;
	for (const Told& told : mFindings) {
		// Rebuilds the findings from the copies, with empty texts as null again. Detail was stored
		// in content for both sorts: for a failure it goes back into the last field and the type
		// is null, otherwise into the content field. The pointers lead into mFindings and path, so
		// both must stay unchanged until Judged returns.
		const char* detail = told.content.empty() ? nullptr : told.content.c_str();
		const bool unreadable = CFinding::IsFailure(told.kind);
		findings.push_back({told.kind, unreadable ? nullptr : told.type.c_str(), path.c_str(),
			told.convertedFrom.empty() ? nullptr : told.convertedFrom.c_str(), false,
			unreadable ? nullptr : detail, unreadable ? detail : nullptr});
	}
	std::lock_guard<std::mutex> guard(mLock);
	if (!findings.empty()) {
		Judged(path, findings.data(), int32(findings.size()));
		return;
	}
	// Passing now: news when it had findings, or when this check wrote its
	// type (a type another process wrote is no fix of the guard's).
	const bool told = mTold.erase(path) > 0;
	// A type written by this check comes first, so a file that also had findings gets a single
	// "fixed" line, with the type just written. A file with neither is passed over in silence.
	if (!mWritten.empty())
		Fixed(path, mWritten, mReplaced);
	else if (told)
		Fixed(path, TypeOf(path), "");
}

void CWatchReport::Judged(const std::string& path, const CFinding* findings, int32 count)
{
	std::string signature = Signature(findings, count);
	// A path not met before gets an empty entry here. The signature of at least one finding is
	// never empty, so the first verdict on a file is told.
	std::string& told = mTold[path];
	if (told == signature)
		return;
	told = std::move(signature);
	// The lines of one file are gathered first and go out in a single Write, all with the same
	// time.
	std::string lines;
	const std::string lead = "\"time\":\"" + Now() + "\",";
	for (int32 i = 0; i < count; i++) {
		if (mJson)
			lines += CCheckReport::JsonLine(findings[i], lead);
		else {
			lines += CFinding::Name(findings[i].kind);
			lines += '\t' + Escaped(findings[i].Group()) + '\t' + Escaped(findings[i].path) + '\n';
		}
	}
	Write(lines);
}

// before: the type a conversion replaced, "" for none.
void CWatchReport::Fixed(const std::string& path, const std::string& type,
	const std::string& before)
{
	if (!mJson) {
		Write("fixed\t" + Escaped(type.c_str()) + '\t' + Escaped(path.c_str()) + '\n');
		return;
	}
	std::string line = "{\"time\":\"" + Now() + "\",\"kind\":\"fixed\",\"type\":"
		+ CJson::Quote(type.c_str()) + ",\"path\":" + CJson::Quote(path.c_str());
	if (!before.empty())
		line += ",\"converted_from\":" + CJson::Quote(before.c_str());
	Write(line + "}\n");
}

// Callers hold mLock, so lines from several walking threads can't mix.
void CWatchReport::Write(const std::string& text)
{
	std::fwrite(text.data(), 1, text.size(), mOut);
	// A guard whose verdicts reach no one stops; the command says why.
	if (std::fflush(mOut) != 0)
		CInterrupt::Stop();
}

std::string CWatchReport::Escaped(const char* text)
{
	return CSafeText::Shown(text, CSafeText::FOR_TERMINAL);
}

std::string CWatchReport::Now()
{
	timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	tm parts;
	gmtime_r(&now.tv_sec, &parts);
	char text[40];
	size_t length = std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &parts);
	// Nanoseconds are cut, not rounded, to three digits: 45678901 gives ".045Z". The date and time
	// before them take 19 of the 40 characters, which leaves ample room.
	std::snprintf(text + length, sizeof(text) - length, ".%03ldZ", now.tv_nsec / 1000000);
	return text;
}
