// What the word and spreadsheet layers share about the documents they drive, for platform/word and
// platform/excel only: the state kept for an open document, its adoption once the office has
// loaded it, the documents of one Application object with the active one, and the translation of
// the office's failures into the layer's own error, in the layer's words.
#pragma once

#include "platform/office/uno.h"

#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace office {

// The layer's words for what befalls its documents (Word's, or the spreadsheet's).
struct DocumentWords {
    QString gone;       // the document went: closed outside the program, or its office stopped
    QString none;       // no document is open in this Application
    QString stopped;    // the office stopped, taking the Application's documents with it
    QString refused;    // the office refused a command without saying why
    QString internal;   // the office gave only an internal reason (no %1: it means nothing to a user)
};

// What the office said, in the layer's words: its own message when it means something; never an
// internal source location ("at /build/.../sw/source/...:123"), which is dropped from the message
// or, when nothing else is said, replaced by WhenInternal.
QString userMessage(const OUString& message, const QString& whenEmpty, const QString& whenInternal);

// Runs f, turning every failure of the office into the layer's error LayerError.
template <class LayerError, class F>
auto translated(const DocumentWords& words, F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const LayerError&) {
        throw;
    } catch (const Error& e) {
        throw LayerError(e.description());
    } catch (const css::lang::DisposedException&) {
        throw LayerError(words.gone);
    } catch (const css::uno::RuntimeException& e) {
        throw LayerError(userMessage(e.Message, words.gone, words.internal));
    } catch (const css::uno::Exception& e) {
        throw LayerError(userMessage(e.Message, words.refused, words.internal));
    }
}

// Who has a document file open in an office, by the lock file the office keeps beside it
// (".~lock.<name>#"): the user the lock names, or "" when the file is free. A lock that an office of
// this program left when it stopped (killed, crashed) on this workstation is removed, so that the
// file opens for writing again; a lock of the program's own running office is no other user's.
QString documentHolder(const QString& path);

// A document a layer opened or made, as the layer keeps it.
struct OpenDocument {
    std::shared_ptr<Process> process;
    std::shared_ptr<DocumentWatch> watch;
    Reference<css::lang::XComponent> component;
    Reference<css::frame::XModel> model;
    QString path;     // local file, "" before the first save
    QString filter;   // format it is stored in
    bool readOnly = false;

    OpenDocument() = default;
    OpenDocument(const OpenDocument&) = delete;
    OpenDocument& operator=(const OpenDocument&) = delete;
    ~OpenDocument()
    {
        if (officeGone()) {
            keepUnreleased(component);
            keepUnreleased(model);
        }
    }
    // Whether the office it was open in has gone (stopped by itself, or ended by the program).
    bool officeGone() const { return !process || !process->isAlive(); }
    // Once its office has gone, an office object a handle keeps is never released, nor reached at
    // all: any call (a release, an acquire, a copy of the handle) would go through a bridge being
    // torn down, at the program's end above all, after the program ended its offices, when what
    // the office's proxies call through may be gone already, and crash the program. The handle is
    // emptied without a call, its object kept in a list that is never freed; its few bytes go with
    // the program.
    template <class T>
    static void keepUnreleased(Reference<T>& object)
    {
        T* const raw = object.get();
        if (raw == nullptr)
            return;
        static auto* lock = new std::mutex;
        static auto* kept = new std::vector<css::uno::XInterface*>;
        {
            std::lock_guard<std::mutex> guard(*lock);
            kept->push_back(raw);
        }
        // A new empty handle over the old one: the old one's release never runs.
        new (&object) Reference<T>();
    }

    bool isOpen() const { return watch && !watch->closed.load() && process && process->isAlive(); }
    // Whether it holds changes not stored (Word's and Excel's Saved is the opposite).
    bool modified() const;
    void setModified(bool modified) const;
    // The office it was open in stopped by itself (killed, crashed), not ended by the program.
    bool lostWithOffice() const { return process && !process->isAlive() && !process->wasEnded(); }
};

// Closes a component the layer will not keep, whatever state it is in.
void closeQuietly(const Reference<css::lang::XComponent>& comp);
// The common part of adopt, for a component known to be of the layer's kind.
void adoptLoaded(OpenDocument& doc, const std::shared_ptr<Process>& process, const Reference<css::lang::XComponent>& comp,
                 const QString& path, bool asNew, const QString& fallbackFilter);

// Takes over a component the office has just loaded: watches it, and records the format it is to
// be stored in (a new document made on a model: the model's document format; a file: its own
// format; FallbackFilter when the office does not say). Returns false, leaving the document
// closed, when the component is not of the layer's kind (Kind is its interface).
template <class Kind>
bool adopt(OpenDocument& doc, const std::shared_ptr<Process>& process, const Reference<css::lang::XComponent>& comp,
           const QString& path, bool asNew, const QString& fallbackFilter)
{
    if (!Reference<Kind>(comp, UNO_QUERY).is()) {
        closeQuietly(comp);
        return false;
    }
    adoptLoaded(doc, process, comp, path, asNew, fallbackFilter);
    return true;
}

// Closes a document the program itself closes (its close is no user's doing).
void closeByProgram(OpenDocument& doc);

// The documents of one Application object of a layer, in opening order, and the active one.
template <class Doc>
struct DocumentViews {
    std::shared_ptr<Process> process;
    std::vector<std::shared_ptr<Doc>> docs;
    std::weak_ptr<Doc> active;
    bool visible = false;

    void add(const std::shared_ptr<Doc>& doc)
    {
        // Documents lost with an office that stopped are of no more use once work goes on.
        docs.erase(std::remove_if(docs.begin(), docs.end(), [](const auto& d) { return d->lostWithOffice(); }),
                   docs.end());
        docs.push_back(doc);
        active = doc;
        if (visible)
            showSettled(containerWindow(doc->model), true);
    }

    void forget(const Doc* doc)
    {
        if (active.lock().get() == doc)
            active.reset();
        docs.erase(std::remove_if(docs.begin(), docs.end(), [doc](const auto& d) { return d.get() == doc; }),
                   docs.end());
    }

    // The active document, else the last one still open. Throws LayerError: Gone when the document
    // worked on went behind the program's back (said once), Stopped while the documents were lost
    // with their office, None when no document is open.
    template <class LayerError>
    std::shared_ptr<Doc> activeDoc(const DocumentWords& words)
    {
        auto d = active.lock();
        if (d && d->isOpen())
            return d;
        if (d) {
            active.reset();
            throw LayerError(words.gone);
        }
        for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
            if ((*it)->isOpen()) {
                active = *it;
                return *it;
            }
        }
        for (const auto& lost : docs)
            if (lost->lostWithOffice())
                throw LayerError(words.stopped);
        throw LayerError(words.none);
    }
};

}   // namespace office
