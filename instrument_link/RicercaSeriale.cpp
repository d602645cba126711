#include "RicercaSeriale.h"

#include "Cp1252.h"
#include "ErrorGuard.h"
#include "LibMctcNet.h"
#include "LinkLogCategories.h"
#include "SerialPortList.h"
#include "Timebase.h"

#include <QAbstractEventDispatcher>

namespace {

thread_local SearchSync* t_sync = nullptr;

} // namespace

// ---- SearchSync ----

void SearchSync::call(const std::function<void()>& f)
{
    Call call;
    call.f = &f;
    std::unique_lock<std::mutex> guard(m_lock);
    if (m_abandoned)
        throw SearchAbandoned();
    m_call = &call;
    m_changed.notify_all();
    wakeUi();
    m_changed.wait(guard, [&] { return call.done; });
    if (call.error)
        std::rethrow_exception(call.error);
}

void SearchSync::finish()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_finished = true;
    }
    m_changed.notify_all();
    wakeUi();
}

void SearchSync::runPending()
{
    Call* call = nullptr;
    bool abandoned = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::swap(call, m_call);
        abandoned = m_abandoned;
    }
    if (!call)
        return;
    // f may free the link, which abandons this sync: no lock is held meanwhile.
    try {
        if (abandoned)
            throw SearchAbandoned();
        (*call->f)();
    } catch (...) {
        call->error = std::current_exception();
    }
    std::lock_guard<std::mutex> guard(m_lock);
    call->done = true;
    m_changed.notify_all();
}

bool SearchSync::finished() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_finished;
}

void SearchSync::abandon()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_abandoned = true;
}

void SearchSync::wakeUi()
{
    if (m_dispatcher)
        m_dispatcher->wakeUp();
}

// ---- the worker ----

tthreadRicercaSeriale::tthreadRicercaSeriale(TCONNECTAPPA* aowner, std::shared_ptr<SearchSync> sync)
    : fowner(aowner)
    , m_sync(std::move(sync))
{
}

tthreadRicercaSeriale::~tthreadRicercaSeriale()
{
    wait();
}

tthreadRicercaSeriale* tthreadRicercaSeriale::CreateThread(TCONNECTAPPA* aowner, std::shared_ptr<SearchSync> sync)
{
    return new tthreadRicercaSeriale(aowner, std::move(sync));
}

void tthreadRicercaSeriale::start()
{
    m_thread = std::thread([this] { Execute(); });
}

void tthreadRicercaSeriale::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

SearchSync* tthreadRicercaSeriale::current()
{
    return t_sync;
}

void tthreadRicercaSeriale::Execute()
{
    t_sync = m_sync.get();
    try {
        QString list;
        Elenco_Porte_Seriali(list);
        TCONNECTAPPA::ricercaSuPorte(fowner, list);
    } catch (const SearchAbandoned&) {
        // The link is gone: nothing of it may be touched.
    } catch (...) {
        // A failed worker ends the search as one that found nothing.
        qCWarning(lcSearch).noquote() << "the port search failed:" << errorText(std::current_exception());
        try {
            TCONNECTAPPA* link = fowner;
            m_sync->call([link] {
                link->setSearchState(SearchState::NotFound);
                link->StopRicerca = true;
            });
        } catch (...) {
        }
    }
    t_sync = nullptr;
    m_sync->finish();
}

// ---- the link's side of the search ----

void TCONNECTAPPA::onUi(const std::function<void()>& f)
{
    if (SearchSync* sync = tthreadRicercaSeriale::current())
        sync->call(f);
    else
        f();
}

QString TCONNECTAPPA::cerca_seriale(const QString& listaPorte, const QString& nomolog)
{
    Q_UNUSED(listaPorte);
    Q_UNUSED(nomolog);
    if (m_searchSync)   // one search at a time: this one would upset the running one's marks
        return {};
    const LifetimeGuard alive(m_lifetime);
    {
        std::lock_guard<std::mutex> guard(FPortaSerialeLock);
        FPortaSeriale.clear();
    }
    Execute();
    if (!alive || StatoRicercaSeriale() != int(SearchState::Found))
        return {};
    std::lock_guard<std::mutex> guard(FPortaSerialeLock);
    return FPortaSeriale;
}

void TCONNECTAPPA::Execute()
{
    if (m_searchSync)   // a search of this link is running already
        return;
    // Set before the worker starts, and only here, so a stop pressed at once is kept.
    StopRicerca = false;
    setSearchState(SearchState::Started);
    const LifetimeGuard alive(m_lifetime);
    auto sync = std::make_shared<SearchSync>(QAbstractEventDispatcher::instance());
    std::unique_ptr<tthreadRicercaSeriale> worker;
    bool started = false;
    try {
        m_searchSync = sync;
        worker.reset(tthreadRicercaSeriale::CreateThread(this, sync));
        fthreadRicercaSeriale = worker.get();
        worker->start();
        started = true;
    } catch (...) {
        // Nothing goes further; a worker that never ran found nothing.
        qCWarning(lcSearch).noquote() << "the port search cannot start:" << errorText(std::current_exception());
        setSearchState(SearchState::NotFound);
        StopRicerca = true;
    }
    // The worker's calls run here, one by one, until it has finished;
    // also after the link is freed, when they are refused.
    while (started && !sync->finished()) {
        try {
            timebase().waitForEvents(1000);
        } catch (...) {
            // Ends the search after the port in hand; the worker needs this
            // thread until then, so it is not just joined.
            qCWarning(lcSearch).noquote() << "the port search stops:" << errorText(std::current_exception());
            if (alive)
                StopRicerca = true;
        }
        sync->runPending();
    }
    worker.reset();
    if (alive) {
        fthreadRicercaSeriale = nullptr;
        m_searchSync.reset();
    }
}

QString TCONNECTAPPA::Ricerca_Apparecchiatura(const QString& listaPorte, const QString& nomolog)
{
    Q_UNUSED(nomolog);
    ricercaSuPorte(this, listaPorte);
    return {};
}

void TCONNECTAPPA::ricercaSuPorte(TCONNECTAPPA* link, const QString& listaPorte)
{
    // On the worker the link may be freed at any call: it is touched only
    // inside onUi, which refuses to run once the link is gone.
    const QStringList ports = listaPorte.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    onUi([link] {
        link->FTIMEOUT = 1000;
        std::lock_guard<std::mutex> guard(link->FPortaSerialeLock);
        link->FPortaSeriale.clear();
    });
    auto raise = [link](SearchState stato, const QString& port) {
        onUi([&] {
            link->doRicercaSeriale(int(stato), port, QString::number(link->FCOMPORT->BaudRateValue()),
                                   cp1252::toUnicode(link->FADD));
        });
    };
    QString found;
    for (const QString& port : ports) {
        bool stop = false;
        onUi([&] { stop = link->StopRicerca; });
        if (stop)
            break;
        onUi([link] { link->ClosePorta(); });
        raise(SearchState::SettingUp, port);
        onUi([&] { link->Setta_porta(port, link->FCOMPORT->BaudRateValue()); });
        raise(SearchState::Opening, port);
        onUi([link] { link->Open(); });
        bool connected = false;
        onUi([&] { connected = link->FCOMPORT->Connected(); });
        if (!connected) {
            raise(SearchState::NotOpened, port);
            continue;
        }
        raise(SearchState::Asking, port);
        bool answered = false;
        onUi([&] { answered = link->Crea_Invia_Domanda({"ID"}); });
        if (answered) {
            found = port;
            // Stored before state 3 can be seen.
            onUi([&] {
                std::lock_guard<std::mutex> guard(link->FPortaSerialeLock);
                link->FPortaSeriale = port;
            });
        }
        raise(answered ? SearchState::Found : SearchState::NoAnswer, port);
        if (answered)
            break;
    }
    onUi([&] {
        link->setSearchState(SearchState::NotFound);
        if (!found.isEmpty()) {
            link->FCOMPORT->setPortName(prefixedPortName(found));
            link->setSearchState(SearchState::Found);
        } else {
            link->StopRicerca = true;
        }
    });
}
