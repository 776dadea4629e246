#include "unitserviceregistration.h"

#include "dnswire.h"
#include "unitserviceregistrar.h"

#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

namespace {

// The TXT record in its wire form as Avahi's string list; null for none.
AvahiStringList *txtList(const QByteArray &txt)
{
    AvahiStringList *list = nullptr;
    if (!txt.isEmpty() && avahi_string_list_parse(txt.constData(), size_t(txt.size()), &list) < 0)
        return nullptr;
    return list;
}

} // namespace

UnitServiceRegistration::UnitServiceRegistration(QObject *parent) : QObject(parent) {}

UnitServiceRegistration::~UnitServiceRegistration()
{
    // Freeing the group withdraws the service.
    if (m_group)
        avahi_entry_group_free(m_group);
    if (m_registrar)
        m_registrar->detach(this);
}

bool UnitServiceRegistration::registerService(const UnitServiceInfo &service)
{
    if (m_registrar)
        return false;
    m_registrar = UnitServiceRegistrar::attach(this, nullptr);
    if (!m_registrar)
        return false;
    m_name = DnsWire::cutLabel(service.instanceName.toUtf8());
    m_txt = service.txtRecord();
    m_port = service.port;
    if (m_registrar->isRunning())
        publish();
    return true;
}

bool UnitServiceRegistration::updateTxt(const UnitServiceInfo &service)
{
    if (!m_registrar)
        return false;
    m_txt = service.txtRecord();
    // Not yet published: the record goes out with the service.
    if (!m_group || avahi_entry_group_is_empty(m_group))
        return true;
    AvahiStringList *list = txtList(m_txt);
    const int status =
        avahi_entry_group_update_service_txt_strlst(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                    m_name.constData(), DnsWire::ServiceType, nullptr, list);
    avahi_string_list_free(list);
    return status == AVAHI_OK;
}

void UnitServiceRegistration::publish()
{
    AvahiClient *client = m_registrar ? m_registrar->client() : nullptr;
    if (!client)
        return;
    if (!m_group) {
        m_group = avahi_entry_group_new(
            client,
            [](AvahiEntryGroup *g, AvahiEntryGroupState state, void *userdata) { groupState(g, int(state), userdata); },
            this);
        if (!m_group) {
            fail(avahi_client_errno(client));
            return;
        }
    }
    AvahiStringList *list = txtList(m_txt);
    int status =
        avahi_entry_group_add_service_strlst(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                             m_name.constData(), DnsWire::ServiceType, nullptr, nullptr, m_port, list);
    avahi_string_list_free(list);
    if (status == AVAHI_OK)
        status = avahi_entry_group_commit(m_group);
    if (status != AVAHI_OK)
        fail(status);
}

void UnitServiceRegistration::takeAlternativeName()
{
    char *alternative = avahi_alternative_service_name(m_name.constData());
    m_name = DnsWire::cutLabel(QByteArray(alternative));
    avahi_free(alternative);
}

void UnitServiceRegistration::fail(int error)
{
    QMetaObject::invokeMethod(
        this, [this, error] { emit registrationFailed(error); }, Qt::QueuedConnection);
}

void UnitServiceRegistration::clientRunning()
{
    if (!m_group || avahi_entry_group_is_empty(m_group))
        publish();
}

void UnitServiceRegistration::clientSuspended()
{
    if (m_group)
        avahi_entry_group_reset(m_group);
}

void UnitServiceRegistration::clientFailed(int error)
{
    // The group went with the connection.
    m_group = nullptr;
    fail(error);
}

void UnitServiceRegistration::groupState(AvahiEntryGroup *group, int state, void *userdata)
{
    auto *self = static_cast<UnitServiceRegistration *>(userdata);
    switch (state) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED: {
        const QString name = QString::fromUtf8(self->m_name);
        QMetaObject::invokeMethod(
            self,
            [self, name] {
                self->m_registeredName = name;
                emit self->registered(name);
            },
            Qt::QueuedConnection);
        break;
    }
    case AVAHI_ENTRY_GROUP_COLLISION: {
        // Another host holds the name: take the daemon's next alternative.
        self->takeAlternativeName();
        avahi_entry_group_reset(group);
        // Published again from the event loop, outside the daemon's callback.
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self->m_registrar && self->m_registrar->isRunning())
                    self->clientRunning();
            },
            Qt::QueuedConnection);
        break;
    }
    case AVAHI_ENTRY_GROUP_FAILURE:
        self->fail(avahi_client_errno(avahi_entry_group_get_client(group)));
        break;
    default:
        break;
    }
}
