// BNode is an open file-system node: the common part of BFile and
// BDirectory. It owns its file descriptor and closes it when unset or
// destroyed; it is used by one thread at a time.
#pragma once

#include <string>

#include <sys/stat.h>

#include <StorageDefs.h>
#include <SupportDefs.h>

class BNode
{
public:
    BNode();
    virtual ~BNode();
    BNode(const BNode&) = delete;
    BNode& operator=(const BNode&) = delete;

    status_t InitCheck() const { return fStatus; }
    virtual void Unset();
    // The stat of the open node (links were followed when it was opened).
    status_t GetStat(struct stat* st) const;

    // The absolute path the node was opened by; empty when not initialised.
    const char* PathName() const { return fPath.c_str(); }

protected:
    // Takes ownership of fd. path is the normalized path it was opened by.
    void Adopt(int fd, std::string path);
    int FD() const { return fFD; }
    void SetStatus(status_t status) { fStatus = status; }

private:
    int fFD;
    std::string fPath;
    status_t fStatus;
};
