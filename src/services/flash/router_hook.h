// The only calls from this layer up to the router client, which defines them.
#pragma once

class ServiceFactory;
class ServiceRouter_Proxy;

// Creates the process-wide router client unless it exists. May run under the loader lock.
void ensure_global_service_router_proxy();

// Calls proxy->registerFactory without a retry handler.
void register_factory_with_proxy(ServiceRouter_Proxy* proxy, ServiceFactory* factory);
